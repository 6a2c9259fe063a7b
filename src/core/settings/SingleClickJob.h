#pragma once

#include <string>

#include "settings/StepCondition.h"

namespace tapwell {

// The job of the Single-Click panel: one position clicked at a fixed interval.
struct SingleClickJob {
    std::string x;
    std::string y;
    std::string minutes;
    std::string seconds;
    std::string clicks;
    StepCondition wait = {};  // what each repetition waits for on the screen; empty: nothing

    bool operator==(const SingleClickJob&) const = default;
};

}  // namespace tapwell
