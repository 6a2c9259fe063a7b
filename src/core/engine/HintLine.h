#pragma once

#include <string>
#include <string_view>

namespace tapwell {

// The one-line hint box of the title bar. Hover hints and the countdowns write
// its text.
struct HintLine {
    std::string text;
};

// Follows a wait's seconds in the hint line while a run is humanised (Random
// offset or Random timing on): the user sees that its waits or its clicks are
// drawn at random, not the table's own.
inline constexpr std::string_view kRandomisedMark = " random";

}  // namespace tapwell
