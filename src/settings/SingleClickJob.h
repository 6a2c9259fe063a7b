#pragma once

#include <string>

namespace tapwell {

// The job of the Single-Click panel: one position clicked at a fixed interval.
struct SingleClickJob {
    std::string x;
    std::string y;
    std::string minutes;
    std::string seconds;
    std::string clicks;

    bool operator==(const SingleClickJob&) const = default;
};

}  // namespace tapwell
