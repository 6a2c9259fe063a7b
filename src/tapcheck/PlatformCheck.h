#pragma once

#include <cstdio>

namespace tapwell {

// The check this platform's tapcheck makes, with its texts going to `out`;
// the exit status. Each build links exactly one (PosixCheckerSystem.cpp,
// Win32CheckerSystem.cpp).
int RunPlatformCheck(std::FILE* out);

// What --help says on this platform.
const char* PlatformHelpText();

}  // namespace tapwell
