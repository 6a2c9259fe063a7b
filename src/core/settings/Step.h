#pragma once

#include <string>

#include "settings/ClickButton.h"
#include "settings/StepCondition.h"

namespace tapwell {

// One row of the step table. Number fields keep their text exactly as typed;
// the runs convert them when they use them.
struct Step {
    std::string x;
    std::string y;
    std::string minutes;
    std::string seconds;
    std::string clicks;
    std::string loops;  // extra performances of the step
    ClickButton button = ClickButton::Left;
    bool typing = false;
    std::string textToType;
    StepCondition wait = {};  // what the step waits for on the screen; empty: nothing

    bool operator==(const Step&) const = default;
};

// Longest texts the entry fields take while typing; 0 is no limit.
inline constexpr int kMaxPositionChars = 4;
inline constexpr int kMaxMinutesChars = 2;
// Longest text to type the editor's box takes, in UTF-16 units: a one-line
// box holds 32,767 of them on both desktops.
inline constexpr int kMaxTextToTypeChars = 32767;

}  // namespace tapwell
