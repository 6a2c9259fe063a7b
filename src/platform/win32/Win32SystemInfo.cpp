#include "platform/win32/Win32SystemInfo.h"

#include <windows.h>

namespace tapwell {

// The query knows the record's layout by its size field.
static_assert(sizeof(OSVERSIONINFOA) == 148);

OsVersion Win32SystemInfo::QueryVersion() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = 148;
    OsVersion version;
    if (!GetVersionExA(&info)) return version;
    version.known = true;
    version.platformId = static_cast<int>(info.dwPlatformId);
    version.major = static_cast<int>(info.dwMajorVersion);
    version.minor = static_cast<int>(info.dwMinorVersion);
    return version;
}

}  // namespace tapwell
