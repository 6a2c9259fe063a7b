// The Windows shell: opening a program in the folder it is given.
#include "platform/win32/Win32Shell.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "contracts/ShellContract.h"
#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

using contract::ShellContract;

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A stand-in program, under a name the 8-bit code page has not got, that
// leaves a mark in the folder it was started in.
class Win32ShellSubject : public contract::ShellSubject {
public:
    Win32ShellSubject() { std::filesystem::copy_file(TAPWELL_STUB_EXE, Program()); }
    Shell& Opener() override { return m_shell; }
    ShellRequest Openable() override { return {"", "open", Utf8(Program()), "", Utf8(m_folder.Path()), kShowHidden}; }
    bool Opened() override {
        const std::filesystem::path mark = m_folder / "started.txt";
        const auto until = GetTickCount() + 20000;
        while (!std::filesystem::exists(mark) && GetTickCount() < until) Sleep(50);
        // Once it has written the mark and closed it, the mark can be removed:
        // Windows removes no file that is still open.
        std::error_code ignored;
        bool removed = false;
        while (!(removed = std::filesystem::remove(mark, ignored)) && std::filesystem::exists(mark) &&
               GetTickCount() < until)
            Sleep(10);
        return removed;
    }

private:
    std::filesystem::path Program() const { return m_folder / "Caf\u00e9 Tapwell.exe"; }

    test::TempFolder m_folder;
    Win32Shell m_shell;
};

INSTANTIATE_TEST_SUITE_P(Win32, ShellContract,
                         ::testing::Values(contract::ShellBackend{
                             "Win32", [] { return std::make_unique<Win32ShellSubject>(); }}),
                         contract::ShellBackendName);

// The system knows at once when the target is missing.
TEST(ShellTest, AMissingProgramIsReported) {
    test::TempFolder folder;
    Win32Shell shell;
    ShellRequest request{"", "open", Utf8(folder / "missing.exe"), "", Utf8(folder.Path()), kShowHidden};
    EXPECT_LE(shell.Open(request), 32);
}

}  // namespace
}  // namespace tapwell
