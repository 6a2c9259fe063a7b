/*
 * Runs timers and scheduled actions in virtual time, which moves only when a wait or a run
 * advances it. A wait jumps the clock to the earliest timer, action or deadline and then runs
 * whatever is due, one item at a time. Timer objects own their state and the loop holds weak
 * references, so either side can go first. Repeated calls that do not advance the clock are
 * counted and end in an exception instead of a hang.
 */
#include "platform/fake/VirtualEventLoop.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tapwell {

// Shared by a timer object and the loop. The loop keeps a copy alive while the
// handler runs, so a timer destroyed inside its own tick is safe.
struct VirtualTimerState {
    VirtualEventLoop* loop = nullptr;  // null once the loop is gone
    std::function<void()> tick;
    bool enabled = false;
    Milliseconds interval{0};
    std::optional<TimePoint> due;
    // Keeps NextTimer from choosing this timer again when its handler runs the loop itself.
    bool running = false;
    bool destroyed = false;

    // Counts a full interval from now, or clears the due time when the timer cannot tick. A zero
    // interval leaves the timer enabled but silent.
    void Restart() {
        if (loop && enabled && interval > Milliseconds(0) && !destroyed) {
            due = loop->Now() + interval;
        } else {
            due.reset();
        }
    }
};

namespace {

class VirtualTimer : public IntervalTimer {
public:
    explicit VirtualTimer(std::shared_ptr<VirtualTimerState> state) : m_state(std::move(state)) {}
    ~VirtualTimer() override {
        // The state can outlive this object while its handler runs, and the flag stops it from
        // being scheduled again.
        m_state->destroyed = true;
        m_state->due.reset();
    }

    void SetEnabled(bool enabled) override {
        // Enabling an enabled timer changes nothing, so it does not put off the pending tick.
        if (enabled == m_state->enabled) return;
        m_state->enabled = enabled;
        m_state->Restart();
    }
    bool Enabled() const override { return m_state->enabled; }
    void SetInterval(Milliseconds interval) override {
        if (interval < Milliseconds(0)) interval = Milliseconds(0);
        if (interval == m_state->interval) return;
        m_state->interval = interval;
        m_state->Restart();
    }
    Milliseconds Interval() const override { return m_state->interval; }

private:
    std::shared_ptr<VirtualTimerState> m_state;
};

}  // namespace

VirtualEventLoop::VirtualEventLoop() = default;

VirtualEventLoop::~VirtualEventLoop() {
    for (auto& weak : m_timers) {
        if (auto state = weak.lock()) {
            state->loop = nullptr;
            state->due.reset();
        }
    }
}

TimePoint VirtualEventLoop::Now() const { return m_now; }

void VirtualEventLoop::CountCallWithoutProgress() {
    if (++m_callsWithoutProgress > kBusyLimit) {
        // The count is reset before throwing so that the loop remains usable for a caller who
        // catches the exception.
        m_callsWithoutProgress = 0;
        throw std::logic_error("busy loop in virtual time");
    }
}

void VirtualEventLoop::MoveTo(TimePoint when) {
    if (when > m_now) {
        m_now = when;
        m_callsWithoutProgress = 0;
    }
}

void VirtualEventLoop::Pump() {
    AwaitAction();
    CountCallWithoutProgress();
    ProcessDue();
}

// Completes a wait that ended early by moving the clock on to the deadline it was meant to reach.
// It runs before the call is counted, so this step counts as progress.
void VirtualEventLoop::AwaitAction() {
    if (m_readyFor) MoveTo(*std::exchange(m_readyFor, std::nullopt));
}

void VirtualEventLoop::WaitForEvents(TimePoint deadline) {
    AwaitAction();
    CountCallWithoutProgress();
    std::optional<TimePoint> next = NextEventTime();
    // Overdue work runs at once, without moving the clock.
    if (next && *next <= m_now) {
        ProcessDue();
        return;
    }
    // Only a wait for exactly m_actionAt ends early. With a deadline of 100 ms and m_earlyBy of 2
    // ms it stops at 98 ms, and the next call moves to 100 ms.
    const bool endEarly = m_earlyBy > Clock::duration::zero() && deadline == m_actionAt && deadline > m_now;
    const TimePoint end = endEarly ? std::max(m_now, deadline - m_earlyBy) : deadline;
    TimePoint target = next ? std::min(*next, end) : end;
    if (target < m_now || (target == m_now && !endEarly)) return;
    // With no event pending and no deadline, nothing could ever end the wait.
    if (target == TimePoint::max()) {
        throw std::logic_error("wait without a deadline or anything to wake it in virtual time");
    }
    MoveTo(target);
    ProcessDue();
    // If an earlier event ended the wait, the clock is still before end and the deadline is not
    // marked as ready.
    if (endEarly && m_now >= end) {
        m_readyFor = deadline;
        ++m_earlyEnds;
    }
}

std::unique_ptr<IntervalTimer> VirtualEventLoop::CreateTimer(std::function<void()> tick) {
    auto state = std::make_shared<VirtualTimerState>();
    state->loop = this;
    state->tick = std::move(tick);
    m_timers.push_back(state);
    return std::make_unique<VirtualTimer>(std::move(state));
}

void VirtualEventLoop::Post(std::function<void()> task) { At(m_now, std::move(task)); }

// The running number makes actions for the same time run in the order they were added. A time
// already past does not turn the clock back; the action runs with the next due work.
void VirtualEventLoop::At(TimePoint when, std::function<void()> action) {
    m_actions.emplace(ActionKey{when, m_nextActionNumber++}, std::move(action));
}

void VirtualEventLoop::After(Clock::duration delay, std::function<void()> action) {
    At(m_now + delay, std::move(action));
}

// A time that is not in the future still runs what is due, once. Otherwise each wait may stop at
// an event, so waiting repeats until the clock gets there.
void VirtualEventLoop::RunUntil(TimePoint when) {
    if (when <= m_now) {
        Pump();
        return;
    }
    while (m_now < when) WaitForEvents(when);
}

void VirtualEventLoop::RunFor(Clock::duration span) { RunUntil(m_now + span); }

Clock::duration VirtualEventLoop::Elapsed() const { return m_now - kStart; }

std::size_t VirtualEventLoop::ActiveTimers() const {
    return static_cast<std::size_t>(std::count_if(m_timers.begin(), m_timers.end(), [](const auto& weak) {
        auto state = weak.lock();
        return state && !state->destroyed && state->enabled && state->interval > Milliseconds(0);
    }));
}

std::shared_ptr<VirtualTimerState> VirtualEventLoop::NextTimer() {
    std::erase_if(m_timers, [](const auto& weak) { return weak.expired(); });
    std::shared_ptr<VirtualTimerState> best;
    for (const auto& weak : m_timers) {
        auto state = weak.lock();
        if (!state || state->destroyed || state->running || !state->due) continue;
        // The list is in creation order, so the first of equal times wins.
        if (!best || *state->due < *best->due) best = std::move(state);
    }
    return best;
}

std::optional<TimePoint> VirtualEventLoop::NextEventTime() {
    std::optional<TimePoint> next;
    if (!m_actions.empty()) next = m_actions.begin()->first.first;
    // The strict comparison lets an action win over a timer due at the same time, matching the
    // order in RunOneDue.
    if (auto timer = NextTimer(); timer && (!next || *timer->due < *next)) next = *timer->due;
    return next;
}

void VirtualEventLoop::ProcessDue() {
    while (RunOneDue()) {
    }
}

bool VirtualEventLoop::RunOneDue() {
    bool actionDue = !m_actions.empty() && m_actions.begin()->first.first <= m_now;
    std::shared_ptr<VirtualTimerState> timer = NextTimer();
    bool timerDue = timer && *timer->due <= m_now;
    if (!actionDue && !timerDue) return false;

    if (actionDue && (!timerDue || m_actions.begin()->first.first <= *timer->due)) {
        // The action leaves the map before it runs, so it can add actions or run the loop without
        // being started twice.
        auto node = m_actions.extract(m_actions.begin());
        node.mapped()();
        return true;
    }

    // The next tick is scheduled before the handler runs, so a handler that
    // disables, re-enables or re-times its own timer has the last word.
    // Ticks missed while the handler was busy collapse into this one.
    TimePoint next = *timer->due + timer->interval;
    // A timer due at 100 ms with a 50 ms interval, reached at 120 ms, is next due at 150 ms and
    // keeps its rhythm. Reached at 270 ms, it ticks once and is next due at 320 ms.
    if (next <= m_now) next = m_now + timer->interval;
    timer->due = next;
    timer->running = true;
    // Clears the mark even when the handler throws; otherwise NextTimer would skip this timer from
    // then on.
    struct RunningMark {
        VirtualTimerState& state;
        ~RunningMark() { state.running = false; }
    } mark{*timer};
    timer->tick();
    return true;
}

}  // namespace tapwell
