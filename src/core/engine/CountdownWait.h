#pragma once

#include <functional>
#include <optional>

#include "engine/EventLoop.h"
#include "engine/HintLine.h"
#include "engine/StateChange.h"

namespace tapwell {

// What a wait looks at each time it wakes.
struct WaitView {
    EventLoop& loop;
    StatePart<HintLine>& hint;
    std::function<bool()> showCountdown;  // "Show countdown" is checked
    std::function<bool()> saverCounting;  // a mouse-saver countdown owns the hint line
    std::function<bool()> stopRequested;
    std::function<bool()> pollingWait;  // the system has no waitable timers (Windows 95)
    std::function<bool()> humanised;    // Random offset or Random timing is on
};

// The longest wait there is; longer intervals are cut to it (about 31 years).
inline constexpr double kMaxWaitSeconds = 1e9;

// Every pause of a run: waits `seconds` with the program's events flowing,
// shows the interval in the hint line ("0.0", "0.0 random" in a humanised
// run) and, with "Show countdown", the time left at each wake. Returns when the time is up or a stop is requested;
// callers test the stop flag to tell which. An interval of 0 returns at once
// and leaves the hint line alone. The deadline is absolute, so a long wait
// does not drift, and a pause box held open meanwhile does not lengthen it.
// `from`, when given, is when the wait began (the end of the action before it):
// work done since, such as redrawing, does not lengthen it. Returns the moment
// the wait was due to end (its start for an interval of 0 or less), also when
// a stop cut it short.
TimePoint WaitInterval(double seconds, WaitView& view, std::optional<TimePoint> from = std::nullopt);

}  // namespace tapwell
