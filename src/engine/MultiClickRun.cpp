/*
 * Runs the step table from top to bottom, once or until stopped. Command2_Click prepares each
 * pass, PerformStep waits, acts and repeats a step by its loop count, and Act moves the pointer,
 * clicks and types. Waits and pumps let other handlers run in the middle of a step, and these
 * steer the run through the shared EngineState: stopRequested ends it, and rows can change or
 * vanish. That is why a row is looked up again after such a point instead of keeping the pointer.
 */
#include "engine/MultiClickRun.h"

#include <chrono>

#include "common/NumberText.h"
#include "engine/Clicks.h"
#include "settings/StepRecords.h"

namespace tapwell {
namespace {

// Runs one operation of the run; a failing one is skipped.
template <typename Operation>
void Attempt(Operation&& operation) {
    // Only TapwellError is absorbed, and whatever the operation did before throwing remains done.
    // Other exceptions still leave the run.
    try {
        operation();
    } catch (const TapwellError&) {
    }
}

// A test of the run whose value cannot be computed counts as passed.
template <typename Test>
bool Passes(Test&& test) {
    try {
        return test();
    } catch (const TapwellError&) {
        return true;
    }
}

}  // namespace

MultiClickRun::MultiClickRun(EngineState& state, EngineServices& services, EngineTimers& timers,
                             RunSupport& support, RunControl& control, MouseSaver& saver)
    : m_state(state),
      m_services(services),
      m_timers(timers),
      m_support(support),
      m_control(control),
      m_saver(saver) {}

void MultiClickRun::Command2_Click() {
    ActiveRun active(m_state);
    if (!active.Entered()) return;  // runs never nest
    // Start saves the table before the loop below fills empty fields with "0", so the save sees
    // them as the user left them.
    Start();
    for (;;) {
        const ColourWord idle = m_state.ThemeFontColour();
        const int rows = m_state.table.LoopRows();
        for (int i = 0; i < rows; ++i) {
            m_state.PaintNumber(i, idle);
            Step& step = m_state.table.Row(i);
            for (std::string* field : {&step.x, &step.y, &step.minutes, &step.seconds, &step.clicks, &step.loops}) {
                // Repeated at the top of each pass, so a field emptied during the run counts as 0
                // from the next pass on.
                if (field->empty()) field->assign(1, '0');
            }
        }
        m_services.window.StateChanged(StateChange::StepColours);
        m_services.window.StateChanged(StateChange::StepFields);
        m_services.loop.Pump();
        const int count = m_state.table.StepCount();  // afresh for every pass
        for (int i = 0; i < count; ++i) {
            // False means a stop was requested; the closing green mark and the StopRun call below
            // are then skipped.
            if (!PerformStep(i)) return;
        }
        if (!m_state.tableLoop) break;
    }
    // With no steps this asks for row -1, which PaintNumber ignores.
    m_state.PaintNumber(m_state.table.StepCount() - 1, kGreen);
    m_services.window.StateChanged(StateChange::StepColours);
    m_support.Wait(1);
    m_control.StopRun();
}

void MultiClickRun::Start() {
    if (m_state.options.startMin) m_services.window.Minimise();
    if (m_state.options.mouseSaver) {
        m_timers.scrSaver->SetInterval(kSaverWatchInterval);
        m_timers.scrSaver->SetEnabled(true);
        m_state.saver.ticks = m_state.saver.delay;
        // Zero stands for "not seen yet", so a position left from an earlier run is not compared
        // with the pointer's.
        m_state.saver.lastX = 0;
        m_state.saver.lastY = 0;
    } else {
        m_timers.scrSaver->SetEnabled(false);
        m_timers.scrSaver->SetInterval(Milliseconds(0));
    }
    // Without this, a stop left over from the last run would end the new one at its first step.
    m_state.stopRequested = false;
    m_services.ReportIfFailed(SaveStepTable(m_services.settings, m_state.table));
}

// Blocks the run until a handler run by the event loop sets released or stopRequested. Clearing
// released first keeps an earlier release from ending this hold at once. The one-second deadline
// only bounds each wait, after which both flags are tested again.
void MultiClickRun::Hold() {
    // The countdown ticks every 100 ms; wake at least that often.
    m_state.saver.released = false;
    while (!m_state.saver.released && !m_state.stopRequested) {
        m_services.loop.WaitForEvents(m_services.loop.Now() + std::chrono::seconds(1));
    }
}

// Performs one step with its repeats; returns false only when a stop was requested. The loops
// field itself is the counter and is tested after acting, so "2" acts at 2, 1 and 0, three times
// in all, and "0" acts once. loopsTag keeps the original text, which is put back at the end.
bool MultiClickRun::PerformStep(int row) {
    Step* step = m_state.RowOrNull(row);
    if (!step) return true;  // a row that no longer exists is skipped
    const std::string loopsTag = step->loops;
    for (;;) {
        for (;;) {
            if (m_saver.Counting()) Hold();
            m_state.currentStep = static_cast<std::int16_t>(row);
            m_state.PaintNumber(row, kRed);
            m_services.window.StateChanged(StateChange::StepColours);
            Attempt([&] {
                Step* s = m_state.RowOrNull(row);
                // Minutes "1" and seconds "30" wait 90 seconds.
                if (s) m_support.Wait(ToDouble(s->minutes) * 60 + ToDouble(s->seconds));
            });
            // The user moved the mouse during the wait: hold, then wait the
            // whole interval again.
            if (!m_saver.Counting()) break;
        }
        // A stop that came during the hold or the wait has to take effect before the step clicks
        // or types.
        if (m_state.stopRequested) return false;
        m_state.currentStep = static_cast<std::int16_t>(row);
        m_state.PaintNumber(row, kGreen);
        m_services.window.StateChanged(StateChange::StepColours);
        if (m_state.stopRequested) return false;
        Act(row);
        Step* s = m_state.RowOrNull(row);
        // Act pumps the loop, so the row may be gone by now; there is no loop count left to
        // restore, and the run goes on with the next step.
        if (!s) return true;
        if (!Passes([&] { return ToDouble(s->loops) > 0; })) break;
        Attempt([&] {
            s->loops = NumberToText(ToDouble(s->loops) - 1);
            m_services.window.StateChanged(StateChange::StepFields);
        });
    }
    if (Step* s = m_state.RowOrNull(row)) {
        s->loops = loopsTag;
        m_services.window.StateChanged(StateChange::StepFields);
    }
    return true;
}

// Carries out the step in a fixed order: glide, exact placement, clicks, typing. Each operation
// has its own Attempt, so one that fails does not hold back those after it.
void MultiClickRun::Act(int row) {
    InputOps& input = m_services.input;
    EventLoop& loop = m_services.loop;
    // The run's own moves are not the user's.
    m_state.saver.lastX = 0;
    m_state.saver.lastY = 0;
    if (m_state.options.smoothPointer) {
        m_timers.scrSaver->SetEnabled(false);
        Attempt([&] {
            Step* s = m_state.RowOrNull(row);
            if (s) GlideTo(input, loop, ToInt16(s->x), ToInt16(s->y));
        });
        m_timers.scrSaver->SetEnabled(true);
    }
    Attempt([&] {
        Step* s = m_state.RowOrNull(row);
        // Unlike GlideTo, this passes the coordinates on without clamping them to the primary
        // screen.
        if (s) input.SetCursorPos(ToInt32(s->x), ToInt32(s->y));
    });
    Step* s = m_state.RowOrNull(row);
    if (!s) return;
    // A count of 0 ends the action here, before the typing too, so such a step only moves the
    // pointer.
    if (!Passes([&] { return ToDouble(s->clicks) != 0; })) return;
    // Every operation reads the row again: a nested handler may have changed it.
    if (s->button == ClickButton::Left) {
        Attempt([&] {
            if (Step* r = m_state.RowOrNull(row)) ClickLeftTimes(input, loop, r->clicks);
        });
        // Counts one action for the step, however many clicks it made, and is reached even when
        // the clicking threw.
        Attempt([&] { m_support.CountAction(); });
    }
    s = m_state.RowOrNull(row);
    // A fresh test rather than an else: if a handler switched the button from left to right during
    // the left clicks, the right clicks follow as well.
    if (s && s->button == ClickButton::Right) {
        Attempt([&] {
            if (Step* r = m_state.RowOrNull(row)) ClickRightTimes(input, loop, r->clicks);
        });
        Attempt([&] { m_support.CountAction(); });
    }
    s = m_state.RowOrNull(row);
    if (s && s->typing) {
        // Sends the End key first, which in a text field puts the caret behind the text already on
        // the line.
        Attempt([&] { SendKeys(input, "{END}", true); });
        Attempt([&] {
            if (Step* r = m_state.RowOrNull(row)) SendKeys(input, r->textToType, true);
        });
        loop.Pump();
    }
}

}  // namespace tapwell
