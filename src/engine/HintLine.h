#pragma once

#include <string>

namespace tapwell {

// The one-line hint box of the title bar. Hover hints and the countdowns write
// its text; a countdown keeps the text it started with in the tag.
struct HintLine {
    std::string text;
    std::string tag;
};

}  // namespace tapwell
