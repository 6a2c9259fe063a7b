/*
 * Maps the platform id and version numbers to a fixed name. Whatever matches no entry breaks out
 * of the switch to the same failure text that a failed query gets.
 */
#include "support/WindowsVersion.h"

namespace tapwell {

std::string GetWindowsVersion(const OsVersion& version) {
    if (version.known) {
        switch (version.platformId) {
            case 0: return "Microsoft Win32s";
            case 1:
                // Only major 4 with minor 0, 10 or 90 has a name here, so 4.10 gives Windows 98
                // and 4.3 gives the failure text.
                if (version.major != 4) break;
                if (version.minor == 0) return std::string(kWindows95Name);
                if (version.minor == 10) return "Microsoft Windows 98";
                if (version.minor == 90) return "Microsoft Windows Millennium Edition";
                break;
            case 2:
                // Major 5 needs a known minor, while 4 and below is NT whatever the minor. Major 6
                // and above, such as 10.0, ends in the failure text.
                if (version.major == 5) {
                    if (version.minor == 2) return "Microsoft Windows, Windows Server 2003, 2003 family";
                    if (version.minor == 1) return "Microsoft Windows XP";
                    if (version.minor == 0) return "Microsoft Windows 2000";
                } else if (version.major <= 4) {
                    return "Microsoft Windows NT";
                }
                break;
            default: break;
        }
    }
    return std::string(kWindowsVersionFailed);
}

std::string GetWindowsVersion(SystemInfo& system) { return GetWindowsVersion(system.QueryVersion()); }

}  // namespace tapwell
