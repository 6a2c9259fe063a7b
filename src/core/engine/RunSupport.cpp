/*
 * Gives a run its timing, its stop tests and its random variation. Wait leaves a deadline behind
 * for the action that follows, and the variation is drawn separately from its use, so one offset
 * can serve both the glide and the click of an action.
 */
#include "engine/RunSupport.h"

#include <utility>

#include "common/NumberText.h"

namespace tapwell {

RunSupport::RunSupport(EngineState& state, EngineServices& services, EngineTimers& timers)
    : m_state(state),
      m_services(services),
      m_timers(timers),
      m_stopped([this] { return m_state.run->stopRequested; }),
      m_burstStopped([this] {
          // Polled before the flag is read, so a stop the poll requests counts in this same test.
          if (m_escapePoll) m_escapePoll();
          return m_state.run->stopRequested;
      }),
      m_view{services.loop,
             state.hint,
             [this] { return m_state.options->showCount; },
             [this] { return m_timers.saverCountdown->Enabled(); },
             m_stopped,
             [this] { return !m_state.system.waitableTimers; },
             [this] { return m_state.options->jitterPixels > 0 || m_state.options->jitterPercent > 0; }} {}

bool RunSupport::Wait(double seconds) {
    // The exchange empties m_actionEnd, so the end of an action counts towards one wait only.
    m_deadline = WaitInterval(seconds, m_view, std::exchange(m_actionEnd, std::nullopt));
    // Tells whether there was an interval to wait, even if a stop cut it short.
    return seconds > 0;
}

void RunSupport::IdleRepeat(bool endless) {
    if (endless) {
        // The end is fixed once, so events that wake the loop early do not lengthen the pause.
        const TimePoint until = m_services.loop.Now() + kIdleTick;
        while (m_services.loop.Now() < until && !m_state.run->stopRequested) m_services.loop.WaitForEvents(until);
    } else {
        m_services.loop.Pump();
    }
}

void RunSupport::CountAction() {
    // The total is kept as text: "41" is read as 41 and stored as "42".
    m_state.run.Edit().totalClicks = NumberToText(ToDouble(m_state.run->totalClicks) + 1);
}

double RunSupport::VariedInterval(double seconds) {
    return m_humaniser.Stretch(seconds, m_state.options->jitterPercent);
}

ScreenPoint RunSupport::ActionOffset() { return m_humaniser.Offset(m_state.options->jitterPixels); }

ScreenPoint RunSupport::Varied(std::int32_t x, std::int32_t y, ScreenPoint offset) {
    if (offset == ScreenPoint{}) return {x, y};
    return Humaniser::Moved({x, y}, offset, m_services.input.GetScreenSize());
}

}  // namespace tapwell
