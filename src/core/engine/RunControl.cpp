/*
 * Stopping is cooperative: a stop sets a flag in the shared state and switches off the mouse saver
 * and click detection timers, and the run leaves when its own loops next test that flag.
 */
#include "engine/RunControl.h"

#include "support/ErrorStep.h"

namespace tapwell {

RunControl::RunControl(EngineState& state, EngineServices& services, EngineTimers& timers)
    : m_state(state), m_services(services), m_timers(timers) {}

void RunControl::StopRun() {
    try {
        DoStopRun();
    } catch (const TapwellError& error) {
        if (m_services.errorStep) m_services.errorStep(error, ErrorStep::kStopButton);
    }
}

void RunControl::DoStopRun() {
    m_state.PaintIdleNumbers();
    m_timers.saverWatch->SetEnabled(false);
    m_timers.saverCountdown->SetEnabled(false);
    // The single-click LOOP goes off; its own handler would stop once more,
    // which changes nothing further.
    m_state.single.Edit().loop = false;
    // Stays set after the run has ended; MultiClickRun::Start clears it, so a stop made while
    // nothing runs does not cancel the next run.
    m_state.run.Edit().stopRequested = true;
    // Reads the option before it is cleared below, since it tells whether clicks are being caught.
    if (m_state.options->clickDetection) m_services.input.CatchClicks(false);
    m_timers.clickDetection->SetEnabled(false);
    m_state.options.Edit().clickDetection = false;
}

bool RunControl::EscapePoll() {
    if (m_services.input.GetAsyncKeyState(kVkEscape) == 0) return false;
    StopRun();
    return true;
}

void RunControl::PausePoll() {
    if (m_services.input.GetAsyncKeyState(kVkF6) != 0) {
        m_services.dialogs.MessageBox(kPauseText, kPauseTitle, MessageButtons::Ok, MessageIcon::None);
    }
}

}  // namespace tapwell
