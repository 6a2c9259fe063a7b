#pragma once

namespace tapwell {

// The operating system's version numbers as the Windows version query gives them.
struct OsVersion {
    bool known = false;  // false when the query failed or the system is not Windows
    int platformId = 0;  // 0 Win32s, 1 Windows 95 family, 2 NT family
    int major = 0;
    int minor = 0;
};

class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // The version numbers; known is false when they cannot be had.
    virtual OsVersion QueryVersion() = 0;
};

}  // namespace tapwell
