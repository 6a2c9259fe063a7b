#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tapwell {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Milliseconds = std::chrono::milliseconds;

// A repeating timer of the main window. It ticks only while the event loop
// runs (idle, Pump, WaitForEvents, a modal box), never on its own, and a tick
// never re-enters its own handler while that handler is still running.
class IntervalTimer {
public:
    virtual ~IntervalTimer() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    // An interval of 0 stops the timer until it gets another.
    virtual void SetInterval(Milliseconds interval) = 0;
    virtual Milliseconds Interval() const = 0;
};

// The user-interface thread's event loop, as the runs see it. A run is a loop
// inside a handler; it keeps the program alive through these calls.
class EventLoop {
public:
    virtual ~EventLoop() = default;

    // Monotonic time; never goes back.
    virtual TimePoint Now() const = 0;
    // Processes everything pending now (timer ticks, user input) and returns.
    virtual void Pump() = 0;
    // Sleeps until something happens or the deadline passes, processes what
    // came, and returns. Returns at once if the deadline has passed.
    virtual void WaitForEvents(TimePoint deadline) = 0;
    // An action (a click, a move) is due at `when`, the deadline of the waits
    // that come next: a loop that can readies the desktop in the moment before.
    virtual void ExpectActionAt(TimePoint /*when*/) {}
    // Such a loop may end the wait a moment short of that deadline, with all
    // that was pending handled: ActionReady(when) then says so, and the
    // action readies itself (marks, place, fields) in time that costs it
    // nothing, and calls AwaitAction just before its first input, which
    // returns at the deadline. Pump and WaitForEvents await it first too.
    virtual bool ActionReady(TimePoint /*when*/) const { return false; }
    virtual void AwaitAction() {}
    // A new timer, disabled, interval 0; `tick` runs on each tick.
    virtual std::unique_ptr<IntervalTimer> CreateTimer(std::function<void()> tick) = 0;
    // Runs `task` once on a later turn of the loop (idle, Pump, WaitForEvents
    // or a modal box), never inside this call. Tasks run in the order posted;
    // a task still queued when the loop is destroyed never runs.
    virtual void Post(std::function<void()> task) = 0;
};

}  // namespace tapwell
