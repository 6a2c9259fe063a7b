#pragma once

#include <string>

namespace tapwell {

inline constexpr const char* kAppTitle = "Tapwell";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 2;
inline constexpr int kVersionRevision = 99;

// "Tapwell v1.2": the caption of most message and input boxes.
inline std::string AppCaption() {
    return std::string(kAppTitle) + " v" + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor);
}

}  // namespace tapwell
