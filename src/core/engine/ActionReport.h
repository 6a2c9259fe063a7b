#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/EventLoop.h"
#include "engine/InputOps.h"
#include "settings/ClickButton.h"

namespace tapwell {

// One action of a run as it happened: what a watcher of the run (the headless
// player) is told after each step's clicks and typing.
struct ActionReport {
    int row = -1;         // the step's row (index from 0); -1 for the single-click job
    TimePoint planned{};  // when the wait before the action was due to end
    TimePoint actual{};   // when the action began (the pointer placed, the first click next)
    std::string x;        // the position as the run read it
    std::string y;
    // Where the pointer was sent for the action: the position above, moved by
    // a humanised run's offset; none when the position was no number.
    std::optional<ScreenPoint> clicked;
    ClickButton button = ClickButton::Left;
    int clicks = 0;           // clicks made (a stop may cut a burst short)
    std::uint64_t typed = 0;  // key strokes of the text typed; 0 when nothing was typed
};

using ActionObserver = std::function<void(const ActionReport&)>;

}  // namespace tapwell
