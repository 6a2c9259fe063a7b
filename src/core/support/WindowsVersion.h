#pragma once

#include <string>
#include <string_view>

#include "support/SystemInfo.h"

namespace tapwell {

// The one name the countdown wait looks for: that system has no waitable timers.
inline constexpr std::string_view kWindows95Name = "Microsoft Windows 95";
// Any version the table does not know, and a query that failed.
inline constexpr std::string_view kWindowsVersionFailed = "GetWindowsVersion Failed";

// The operating system's name from its version numbers.
std::string GetWindowsVersion(const OsVersion& version);
// The same, asking the system for the numbers.
std::string GetWindowsVersion(SystemInfo& system);

}  // namespace tapwell
