#pragma once

#include <string>

namespace tapwell {

// The one-line hint box of the title bar. Hover hints and the countdowns write
// its text.
struct HintLine {
    std::string text;
};

}  // namespace tapwell
