// GetWindowsVersion on the numbers the system reports. Wine reports the
// version set for a program in its registry, so each row runs the probe
// program under another Windows version.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/Win32SystemInfo.h"
#include "support/WindowsVersion.h"
#include "wine/WineProcess.h"

namespace tapwell {
namespace {

// Wine looks up per-program settings by executable file name, so the last part of this key must be
// the probe's file name. The test process keeps its own version.
constexpr const wchar_t* kProbeDefaults = L"Software\\Wine\\AppDefaults\\tapwell_winver.exe";

struct VersionCase {
    const wchar_t* wineVersion;
    const char* numbers;  // platform major minor
    const char* name;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.numbers; }

class WindowsVersionTest : public ::testing::TestWithParam<VersionCase> {
protected:
    // Removes the probe's whole key after each row, so no version setting outlives the test.
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kProbeDefaults); }
};

TEST_P(WindowsVersionTest, NamesTheVersionTheSystemReports) {
    const VersionCase& c = GetParam();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kProbeDefaults, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring version = c.wineVersion;
    // The size is in bytes and counts the terminator: "win7" has 4 characters, so (4 + 1) * 2 = 10
    // bytes.
    RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                   static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    // The setting has to be in the registry before the probe starts, because Wine applies it to
    // the new process.
    const auto outcome = test::RunProcess(WINVER_PROBE_EXE, "");
    ASSERT_TRUE(outcome.started);
    // The probe exits with 0 only when the version query marked its result as known.
    EXPECT_EQ(outcome.exitCode, 0u);
    // The probe prints the three numbers, a bar and the name, and its C runtime ends the line with
    // CR LF: the win2k row gives "2 5 0|Microsoft Windows 2000\r\n".
    EXPECT_EQ(outcome.out, std::string(c.numbers) + "|" + c.name + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    WindowsVersion, WindowsVersionTest,
    ::testing::Values(VersionCase{L"nt40", "2 4 0", "Microsoft Windows NT"},
                      VersionCase{L"win2k", "2 5 0", "Microsoft Windows 2000"},
                      VersionCase{L"winxp64", "2 5 2", "Microsoft Windows, Windows Server 2003, 2003 family"},
                      VersionCase{L"win2003", "2 5 2", "Microsoft Windows, Windows Server 2003, 2003 family"},
                      VersionCase{L"win7", "2 6 1", "GetWindowsVersion Failed"},
                      // A program without a compatibility manifest is told 6.2 by later systems.
                      VersionCase{L"win81", "2 6 2", "GetWindowsVersion Failed"},
                      VersionCase{L"win10", "2 6 2", "GetWindowsVersion Failed"}),
    [](const auto& info) {
        // The test is named after the Wine version, as the numbers repeat: winxp64 and win2003
        // both expect 2 5 2, and test names must be unique. Narrowing character by character is
        // enough for these ASCII names.
        std::string name;
        for (const wchar_t* c = info.param.wineVersion; *c; ++c) name += static_cast<char>(*c);
        return name;
    });

// Makes the same query directly in this process and compares, so it holds under whatever version
// is reported here and needs no registry setting.
TEST(WindowsVersionInProcessTest, ThisProcessGetsTheNameOfItsOwnNumbers) {
    OSVERSIONINFOA info{};
    // GetVersionExA uses this size to tell which structure it was given and fails if it is not
    // set.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    Win32SystemInfo system;
    const OsVersion version = system.QueryVersion();
    EXPECT_TRUE(version.known);
    EXPECT_EQ(version.platformId, static_cast<int>(info.dwPlatformId));
    EXPECT_EQ(version.major, static_cast<int>(info.dwMajorVersion));
    EXPECT_EQ(version.minor, static_cast<int>(info.dwMinorVersion));
    // The overload that takes the system information and the one that takes a version already read
    // must agree on the name.
    EXPECT_EQ(GetWindowsVersion(system), GetWindowsVersion(version));
}

}  // namespace
}  // namespace tapwell
