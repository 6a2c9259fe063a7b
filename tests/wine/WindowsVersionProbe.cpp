// Prints what GetWindowsVersion makes of the version the system reports.
#include <cstdio>

#include "platform/win32/Win32SystemInfo.h"
#include "support/WindowsVersion.h"

int main() {
    tapwell::Win32SystemInfo system;
    const tapwell::OsVersion version = system.QueryVersion();
    std::printf("%d %d %d|%s\n", version.platformId, version.major, version.minor,
                tapwell::GetWindowsVersion(version).c_str());
    return version.known ? 0 : 1;
}
