/*
 * Checks the mapping from a platform number and version to a Windows name, first from plain values
 * in a table and then through a system object that supplies the version. Combinations outside the
 * mapping, and queries that failed, must give the failure text.
 */
#include "support/WindowsVersion.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/FakeSystemInfo.h"

namespace tapwell {
namespace {

// The braces in the table fill the version as known, platform, major, minor, followed by the
// expected name.
struct VersionCase {
    OsVersion version;
    std::string name;
};

// GoogleTest finds this by argument type and uses it to describe a failing row; {false, 2, 5, 1}
// prints as "unknown 2 5.1".
void PrintTo(const VersionCase& c, std::ostream* out) {
    *out << (c.version.known ? "" : "unknown ") << c.version.platformId << " " << c.version.major << "."
         << c.version.minor;
}

class WindowsVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(WindowsVersionTest, MapsPlatformAndVersionToTheName) {
    EXPECT_EQ(GetWindowsVersion(GetParam().version), GetParam().name);
}

const std::string kFailed = "GetWindowsVersion Failed";
const std::string kNt = "Microsoft Windows NT";

// Platform 0 gives Win32s for both versions tried. Platform 1 needs an exact match, so 4.10 has a
// name but 4.3 fails. On platform 2 a major version of 4 or less, even -1, gives NT, while major 5
// depends on the minor version.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowsVersionTest,
    ::testing::Values(
        VersionCase{{true, 0, 3, 11}, "Microsoft Win32s"}, VersionCase{{true, 0, 0, 0}, "Microsoft Win32s"},
        VersionCase{{true, 1, 4, 0}, "Microsoft Windows 95"}, VersionCase{{true, 1, 4, 10}, "Microsoft Windows 98"},
        VersionCase{{true, 1, 4, 90}, "Microsoft Windows Millennium Edition"}, VersionCase{{true, 1, 4, 3}, kFailed},
        VersionCase{{true, 1, 5, 0}, kFailed},
        VersionCase{{true, 2, 5, 2}, "Microsoft Windows, Windows Server 2003, 2003 family"},
        VersionCase{{true, 2, 5, 1}, "Microsoft Windows XP"}, VersionCase{{true, 2, 5, 0}, "Microsoft Windows 2000"},
        VersionCase{{true, 2, 5, 3}, kFailed},
        // NT 4 and older, whatever the minor version
        VersionCase{{true, 2, 4, 0}, kNt}, VersionCase{{true, 2, 4, 10}, kNt}, VersionCase{{true, 2, 4, 90}, kNt},
        VersionCase{{true, 2, 3, 51}, kNt}, VersionCase{{true, 2, -1, 0}, kNt},
        // newer NT systems are not in the table
        VersionCase{{true, 2, 6, 0}, kFailed}, VersionCase{{true, 2, 6, 1}, kFailed},
        VersionCase{{true, 2, 10, 0}, kFailed}, VersionCase{{true, 3, 4, 0}, kFailed},
        // a failed query, whatever numbers it left behind
        VersionCase{{false, 2, 5, 1}, kFailed}, VersionCase{{false, 1, 4, 0}, kFailed}));

TEST(WindowsVersionFromSystem, AsksTheSystemOnce) {
    FakeSystemInfo system({true, 1, 4, 0});
    EXPECT_EQ(GetWindowsVersion(system), kWindows95Name);
    // One lookup must cost one query, so the version is not fetched again for each comparison.
    EXPECT_EQ(system.Queries(), 1);
    // An OsVersion built from empty braces must be treated like a failed query. The changed answer
    // also shows that the earlier name was not kept.
    system.SetVersion({});
    EXPECT_EQ(GetWindowsVersion(system), kFailed);
}

}  // namespace
}  // namespace tapwell
