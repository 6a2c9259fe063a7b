// The start-at-log-on entry in the registry: the user's own Run key, and the
// machine-wide one that older versions wrote.
#include "platform/win32/RegistryAutostart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "contracts/AutostartContract.h"
#include "options/StartWithWindows.h"

namespace tapwell {
namespace {

// Gives the raw text of the entry under the given root, quotes included. A key that won't open, an
// absent value, a type other than REG_SZ and text too long for the buffer all come back as
// nullopt, so a test that expects nullopt can't tell these apart.
std::optional<std::wstring> RunValue(HKEY root = HKEY_CURRENT_USER) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
    wchar_t data[1024] = {};
    // The registry may hold a string without its terminator. Keeping one character back from the
    // size leaves the last element of the zeroed array at zero, so the wstring built from data
    // always finds an end.
    DWORD size = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    const LONG error = RegQueryValueExW(key, kRunValueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (error != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    return std::wstring(data);
}

using contract::AutostartContract;

// The user's Run key of the test's wine prefix.
class RegistryAutostartSubject : public contract::AutostartSubject {
public:
    Autostart& Entry() override { return m_autostart; }
    std::optional<std::filesystem::path> Registered() override {
        std::optional<std::wstring> command = RunValue();
        if (!command) return std::nullopt;
        // A path with a space is stored in quotes, which are not part of the path and would spoil
        // the comparison with Expected. The size check keeps a single quote character from
        // counting as both the opening and the closing one.
        if (command->size() >= 2 && command->front() == L'"' && command->back() == L'"') {
            *command = command->substr(1, command->size() - 2);
        }
        return std::filesystem::path(*command);
    }
    // Whatever the running copy is called, the entry starts Tapwell.exe in its folder.
    std::filesystem::path Expected(const std::filesystem::path& program) override {
        // For C:\Tools\tapwell-1.2.exe this gives C:\Tools\Tapwell.exe: the folder is kept and the
        // file name replaced.
        return program.parent_path() / L"Tapwell.exe";
    }
    std::vector<std::filesystem::path> Programs() override {
        // One program with another file name, one with a space in its path, and one with
        // characters outside ASCII, the last of which no single-byte Western code page could hold.
        return {L"C:\\Tools\\tapwell-1.2.exe", L"C:\\Program Files\\Tapwell\\Tapwell.exe",
                L"D:\\Caf\u00e9\\T\u4e2d\\Tapwell.exe"};
    }
    // A handle that names no key: every call on it fails.
    std::unique_ptr<Autostart> Broken() override {
        return std::make_unique<RegistryAutostart>(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x12345678)));
    }

private:
    RegistryAutostart m_autostart;
};

// Runs the shared contract tests on the registry entry. The lambda builds a new subject at each
// call, so no subject object is shared between calls, though the registry behind them is.
INSTANTIATE_TEST_SUITE_P(Win32, AutostartContract,
                         ::testing::Values(contract::AutostartBackend{
                             "Registry", [] { return std::make_unique<RegistryAutostartSubject>(); }}),
                         contract::AutostartBackendName);

// An entry as older versions wrote it, in the machine-wide Run key.
void WriteMachineWideValue(const std::wstring& command) {
    // A failed ASSERT here only leaves this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and counts the terminator: 18 characters make (18 + 1) * 2 = 38 bytes.
    const DWORD bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
    ASSERT_EQ(RegSetValueExW(key, kRunValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()), bytes),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

class RegistryAutostartTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so an entry left half-way doesn't reach the next test. The
    // result is dropped because this is only cleanup.
    void TearDown() override { (void)RegistryAutostart().Unregister(); }
};

TEST_F(RegistryAutostartTest, TheEntryGoesToTheUsersRunKeyNotTheMachineWideOne) {
    RegistryAutostart autostart;
    const AutostartResult registered = autostart.Register(L"C:\\Tools\\Tapwell.exe");
    EXPECT_TRUE(registered.ok) << registered.reason;
    EXPECT_EQ(RunValue(HKEY_CURRENT_USER), std::optional<std::wstring>(L"C:\\Tools\\Tapwell.exe"));
    EXPECT_EQ(RunValue(HKEY_LOCAL_MACHINE), std::nullopt);
}

TEST_F(RegistryAutostartTest, UnregisteringAlsoRemovesAnOldMachineWideEntry) {
    ASSERT_NO_FATAL_FAILURE(WriteMachineWideValue(L"C:\\Old\\Tapwell.exe"));
    RegistryAutostart autostart;
    ASSERT_TRUE(autostart.Register(L"C:\\Tools\\Tapwell.exe").ok);
    const AutostartResult unregistered = autostart.Unregister();
    EXPECT_TRUE(unregistered.ok) << unregistered.reason;
    EXPECT_EQ(RunValue(HKEY_CURRENT_USER), std::nullopt);
    EXPECT_EQ(RunValue(HKEY_LOCAL_MACHINE), std::nullopt);
}

TEST_F(RegistryAutostartTest, AMachineWideKeyThatRefusesIsNoFailure) {
    // The entry must exist first; otherwise the final check for nullopt would pass even if
    // Unregister had removed nothing.
    ASSERT_TRUE(RegistryAutostart().Register(L"C:\\Tools\\Tapwell.exe").ok);
    // As for a standard user on Windows: the old place cannot be opened for writing.
    RegistryAutostart autostart(HKEY_CURRENT_USER, kRunKey, reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x12345678)));
    const AutostartResult unregistered = autostart.Unregister();
    EXPECT_TRUE(unregistered.ok) << unregistered.reason;
    EXPECT_EQ(RunValue(HKEY_CURRENT_USER), std::nullopt);
}

TEST_F(RegistryAutostartTest, RegisterStoresTheFolderWithTapwellExeAndUnregisterRemovesIt) {
    struct Case {
        const wchar_t* program;
        const wchar_t* command;
    };
    for (const Case& c :
         {Case{L"C:\\Tools\\tapwell-1.2.exe", L"C:\\Tools\\Tapwell.exe"},
          Case{L"C:\\Program Files\\Tapwell\\Tapwell.exe", L"\"C:\\Program Files\\Tapwell\\Tapwell.exe\""},
          Case{L"D:\\Caf\u00e9\\T\u4e2d\\Tapwell.exe", L"D:\\Caf\u00e9\\T\u4e2d\\Tapwell.exe"}}) {
        SCOPED_TRACE(testing::PrintToString(std::filesystem::path(c.program).u8string()));
        RegistryAutostart autostart;
        const AutostartResult registered = autostart.Register(c.program);
        EXPECT_TRUE(registered.ok) << registered.reason;
        // Compares the stored command as it is, so the quotes count: the path with a space must
        // have them and the other two must not.
        EXPECT_EQ(RunValue(), std::optional<std::wstring>(c.command));
        const AutostartResult unregistered = autostart.Unregister();
        EXPECT_TRUE(unregistered.ok) << unregistered.reason;
        EXPECT_EQ(RunValue(), std::nullopt);
    }
}

// The Windows build names the program the menu item registers Tapwell.exe.
TEST(RegistryAutostart, TheMenuItemRegistersTapwellExeInTheProgramFolder) {
    EXPECT_EQ(AutostartProgram(L"C:\\Tools"), std::filesystem::path(L"C:\\Tools\\Tapwell.exe"));
}

TEST_F(RegistryAutostartTest, AKeyThatCannotBeWrittenIsReportedWithAReason) {
    // A handle that names no key: every call on it fails.
    RegistryAutostart broken(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x12345678)));
    const AutostartResult registered = broken.Register(L"C:\\Tools\\Tapwell.exe");
    EXPECT_FALSE(registered.ok);
    const std::string prefix = "Could not open the list of programs started at log-on: ";
    // Only the fixed opening is compared, since the system's text after it can vary. A reason
    // shorter than the prefix makes substr return what there is, and the check fails without
    // throwing.
    EXPECT_EQ(registered.reason.substr(0, prefix.size()), prefix);
    EXPECT_GT(registered.reason.size(), prefix.size()) << "the system's reason is missing";
    const AutostartResult unregistered = broken.Unregister();
    // Unlike a refusing machine-wide key, a user's key that can't be opened makes Unregister fail.
    EXPECT_FALSE(unregistered.ok);
    EXPECT_FALSE(unregistered.reason.empty());
}

}  // namespace
}  // namespace tapwell
