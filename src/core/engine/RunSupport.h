#pragma once

#include <optional>
#include <string>

#include "engine/ActionReport.h"
#include "engine/Clicks.h"
#include "engine/CountdownWait.h"
#include "engine/EngineServices.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "engine/Humaniser.h"

namespace tapwell {

// What both runs share: the wait as they see it, the click counter, and the
// guard that keeps a second START from nesting a run inside the first.
class RunSupport {
public:
    // The pause of an endless repetition that has nothing to do: the shortest
    // period of the window's timers.
    static constexpr Milliseconds kIdleTick{10};

    RunSupport(EngineState& state, EngineServices& services, EngineTimers& timers);

    // Waits with the countdown in the hint line; returns when the time is up
    // or a stop was requested. False when there was nothing to wait for (an
    // interval of 0 or less).
    bool Wait(double seconds);
    // A step's clicks or typing have just been sent: the next wait counts
    // from now, whatever is done before it begins. Then lets pending events
    // through (a stop, the window's redrawing), as after every click.
    void ActionEnded() {
        m_actionEnd = m_services.loop.Now();
        m_services.loop.Pump();
    }
    // Between two repetitions that found nothing to wait for and nothing to
    // click: lets pending events through, so Escape, STOP and closing act, and
    // when the repetitions would go on so for ever, also waits one timer tick,
    // so the run does not spin a core.
    void IdleRepeat(bool endless);
    // Whether a stop has been asked for: what bursts and typing look at
    // between their clicks and pieces.
    const StopCheck& Stopped() const { return m_stopped; }
    // What a burst of clicks asks after every click: Escape is looked at
    // there and then, without a turn of the loop, so it ends the burst at
    // the next click however seldom the burst pumps.
    const StopCheck& BurstStopped() const { return m_burstStopped; }
    // Whether the mouse saver's countdown owns the hint line now.
    bool SaverCounting() const { return m_timers.saverCountdown->Enabled(); }
    // How Escape is looked at (the run control's poll).
    void SetEscapePoll(std::function<void()> poll) { m_escapePoll = std::move(poll); }
    // One more button action on the counter (not one per click). Throws
    // ConversionError when the counter text is not a number.
    void CountAction();

    // A humanised run: the interval a step waits, stretched at random within
    // "Random timing"'s percentage; unchanged while that is 0.
    double VariedInterval(double seconds);
    // The offset of one action's pointer position within "Random offset"'s
    // radius, drawn once for its glide and its move; (0, 0) while that is 0.
    ScreenPoint ActionOffset();
    // `x`, `y` moved by that offset, kept on the screen when they are on it.
    ScreenPoint Varied(std::int32_t x, std::int32_t y, ScreenPoint offset);
    Humaniser& Randomness() { return m_humaniser; }
    // Who hears of each action of a run; nobody by default (the window).
    void SetActionObserver(ActionObserver observer) { m_observer = std::move(observer); }
    bool Observed() const { return static_cast<bool>(m_observer); }
    // A step about to wait: should its interval be no number, it acts at once.
    void ClearDeadline() { m_deadline = m_services.loop.Now(); }
    // Tells the observer of an action; the planned time is the deadline of
    // the last wait.
    void ReportAction(ActionReport report) const {
        if (!m_observer) return;
        report.planned = m_deadline;
        m_observer(report);
    }

private:
    EngineState& m_state;
    EngineServices& m_services;
    EngineTimers& m_timers;
    StopCheck m_stopped;
    StopCheck m_burstStopped;
    std::function<void()> m_escapePoll;
    WaitView m_view;
    std::optional<TimePoint> m_actionEnd;
    Humaniser m_humaniser;
    TimePoint m_deadline{};
    ActionObserver m_observer;
};

// How a run ended.
enum class RunEnd {
    Finished,    // it did all it was to do
    Stopped,     // a stop (Escape, STOP, closing) ended it early
    NotStarted,  // another run was active, or the job lacked fields
    Failed,      // an error ended it (the error step has been told)
};

// Marks a run as active for its lifetime, with the desktop's stop keys
// taken for it; false from Entered() when one already is.
class ActiveRun {
public:
    ActiveRun(EngineState& state, InputOps& input) : m_state(state), m_input(input), m_entered(!state.run->runActive) {
        if (!m_entered) return;
        m_state.run.Edit().runActive = true;
        m_input.TakeStopKeys(true);
    }
    ~ActiveRun() {
        if (!m_entered) return;
        m_input.TakeStopKeys(false);
        m_state.run.Edit().runActive = false;
    }
    ActiveRun(const ActiveRun&) = delete;
    ActiveRun& operator=(const ActiveRun&) = delete;
    bool Entered() const { return m_entered; }

private:
    EngineState& m_state;
    InputOps& m_input;
    bool m_entered;
};

}  // namespace tapwell
