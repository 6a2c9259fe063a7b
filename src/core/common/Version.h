#pragma once

#include <string>

#include "common/VersionNumbers.h"

namespace tapwell {

inline constexpr const char* kAppTitle = "Tapwell";
inline constexpr int kVersionMajor = TAPWELL_VERSION_MAJOR;
inline constexpr int kVersionMinor = TAPWELL_VERSION_MINOR;
inline constexpr int kVersionRevision = TAPWELL_VERSION_REVISION;

// What --version says below the version, and what the package's copyright file says.
inline constexpr const char* kCopyrightLine = "Copyright (C) 2026 The Tapwell developers.";
inline constexpr const char* kLicenceLine = "License: MIT <https://opensource.org/licenses/MIT>.";

// "Tapwell v1.2": the caption of most message and input boxes.
inline std::string AppCaption() {
    return std::string(kAppTitle) + " v" + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor);
}

}  // namespace tapwell
