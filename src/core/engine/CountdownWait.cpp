#include "engine/CountdownWait.h"

#include <algorithm>
#include <chrono>

#include "common/NumberText.h"

namespace tapwell {
namespace {

void SetHint(WaitView& view, std::string text) { view.hint.Set(&HintLine::text, std::move(text)); }

bool Asked(const std::function<bool()>& f) { return f && f(); }

// Seconds as the hint line shows them, marked in a humanised run.
std::string SecondsText(const WaitView& view, double seconds) {
    std::string text = FormatOneDecimal(seconds);
    if (Asked(view.humanised)) text += kRandomisedMark;
    return text;
}

// The number the hint line starts with, its mark aside.
std::optional<double> ShownSeconds(std::string_view text) {
    if (text.ends_with(kRandomisedMark)) text.remove_suffix(kRandomisedMark.size());
    return TryToDouble(text);
}

// Waits out the time without looking at the stop flag and without a live
// countdown: the way of systems that have no waitable timers.
void PollingWait(WaitView& view, TimePoint end) {
    while (view.loop.Now() < end && !view.loop.ActionReady(end)) view.loop.WaitForEvents(end);
}

void TimerWait(WaitView& view, double seconds, TimePoint start, TimePoint end) {
    // Counts down from the text the hint line starts with; should it not be a
    // number, from the interval.
    const double shown = ShownSeconds(view.hint->text).value_or(seconds);
    for (;;) {
        view.loop.WaitForEvents(end);
        const TimePoint now = view.loop.Now();
        if (Asked(view.showCountdown) && !Asked(view.saverCounting)) {
            const double elapsed = std::chrono::duration<double>(now - start).count();
            SetHint(view, SecondsText(view, shown - elapsed));
        }
        if (now >= end || view.loop.ActionReady(end) || Asked(view.stopRequested)) return;
    }
}

}  // namespace

TimePoint WaitInterval(double seconds, WaitView& view, std::optional<TimePoint> from) {
    const TimePoint now = view.loop.Now();
    const TimePoint start = from && *from <= now ? *from : now;
    if (seconds == 0) return start;
    seconds = std::min(seconds, kMaxWaitSeconds);
    SetHint(view, SecondsText(view, seconds));
    const auto span =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(seconds, 0.0)));
    const TimePoint end = start + span;
    view.loop.ExpectActionAt(end);
    if (Asked(view.pollingWait)) {
        PollingWait(view, end);
    } else {
        TimerWait(view, seconds, start, end);
    }
    return end;
}

}  // namespace tapwell
