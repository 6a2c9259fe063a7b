#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/EventLoop.h"

namespace tapwell {

struct VirtualTimerState;

// An event loop in virtual time, for tests. Time stands still until the loop
// moves it (WaitForEvents, RunFor, RunUntil), so a 300-second wait takes
// microseconds and every run of a test sees the same times.
//
// Timers tick every interval while enabled; the first tick comes one interval
// after the timer was enabled or got a different interval. A tick that is due
// while its own handler is still running (a nested Pump inside the handler)
// waits until the handler has returned and then comes once, as a real GUI
// coalesces timer messages; other timers do tick inside nested pumps.
//
// Scripted user actions (At, After) run at their time, in time order with the
// ticks; at equal times actions come first (input before timer messages), then
// timers in the order they were created.
class VirtualEventLoop : public EventLoop {
public:
    // Where virtual time starts: an arbitrary fixed point.
    static constexpr TimePoint kStart{std::chrono::hours(1000)};
    // Calls of Pump or WaitForEvents in a row without time moving that count as
    // a busy-wait bug; the next one throws std::logic_error("busy loop in virtual time").
    static constexpr std::uint64_t kBusyLimit = 10'000'000;

    VirtualEventLoop();
    ~VirtualEventLoop() override;
    VirtualEventLoop(const VirtualEventLoop&) = delete;
    VirtualEventLoop& operator=(const VirtualEventLoop&) = delete;

    TimePoint Now() const override;
    // Runs everything due now; time does not move.
    void Pump() override;
    // Runs what is due now if anything is; otherwise moves time to the earliest
    // of the deadline, the next tick and the next action, and runs what is due
    // then. Throws std::logic_error when nothing could ever end the wait.
    void WaitForEvents(TimePoint deadline) override;
    void ExpectActionAt(TimePoint when) override { m_actionAt = when; }
    bool ActionReady(TimePoint when) const override { return m_readyFor && *m_readyFor == when; }
    // Moves time on to the deadline the wait ended short of; runs nothing.
    void AwaitAction() override;
    std::unique_ptr<IntervalTimer> CreateTimer(std::function<void()> tick) override;
    // A posted task is an action due now: it runs before the timers due now.
    void Post(std::function<void()> task) override;

    // A user action at a point of virtual time (a past point means now).
    void At(TimePoint when, std::function<void()> action);
    // A user action `delay` after now.
    void After(Clock::duration delay, std::function<void()> action);

    // The idle main loop until the time is reached; everything due up to and
    // including that time has run when it returns.
    void RunUntil(TimePoint when);
    void RunFor(Clock::duration span);
    // Work that takes time, from inside a handler (a slow redraw): time moves
    // on by `span` and nothing else runs.
    void Spend(Clock::duration span) { MoveTo(m_now + span); }

    // From now on a wait for an expected action ends `lead` short of its
    // deadline, as a real loop's may, with what is due by then run; 0, the
    // start, ends it at the deadline. EarlyEnds counts the waits so ended.
    void EndWaitsBeforeActions(Clock::duration lead) { m_earlyBy = lead; }
    int EarlyEnds() const { return m_earlyEnds; }

    // Virtual time since the loop was made.
    Clock::duration Elapsed() const;
    // Timers that exist, are enabled and have an interval above 0.
    std::size_t ActiveTimers() const;

private:
    using ActionKey = std::pair<TimePoint, std::uint64_t>;

    void CountCallWithoutProgress();
    void MoveTo(TimePoint when);
    void ProcessDue();
    bool RunOneDue();
    // The due-soonest timer that may tick, ties broken by creation order.
    std::shared_ptr<VirtualTimerState> NextTimer();
    std::optional<TimePoint> NextEventTime();

    TimePoint m_now = kStart;
    Clock::duration m_earlyBy{0};
    TimePoint m_actionAt{};
    std::optional<TimePoint> m_readyFor;
    int m_earlyEnds = 0;
    std::uint64_t m_callsWithoutProgress = 0;
    std::uint64_t m_nextActionNumber = 0;
    std::map<ActionKey, std::function<void()>> m_actions;
    std::vector<std::weak_ptr<VirtualTimerState>> m_timers;
};

}  // namespace tapwell
