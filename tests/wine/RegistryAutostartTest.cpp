// The start-at-log-on entry in the registry's machine-wide Run key.
#include "platform/win32/RegistryAutostart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "contracts/AutostartContract.h"
#include "options/StartWithWindows.h"

namespace tapwell {
namespace {

// Reads the entry back through the plain registry API, so the checks do not lean on the class
// under test. The result is nullopt when the key cannot be opened, when the value is absent or
// does not fit the buffer, and when its type is not REG_SZ.
std::optional<std::wstring> RunValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
    wchar_t data[1024] = {};
    // One character is held back from the size offered: the registry may hold a string without its
    // terminator, and the last element of the zeroed array then still ends it.
    DWORD size = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    const LONG error = RegQueryValueExW(key, kRunValueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (error != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    return std::wstring(data);
}

using contract::AutostartContract;

// The machine-wide Run key of the test's wine prefix.
class RegistryAutostartSubject : public contract::AutostartSubject {
public:
    Autostart& Entry() override { return m_autostart; }
    std::optional<std::filesystem::path> Registered() override {
        std::optional<std::wstring> command = RunValue();
        if (!command) return std::nullopt;
        // A path with a space is stored in quotes, one without is stored bare, and both must come
        // back as the same plain path. Quotes go only as a pair. The size test comes first because
        // a lone quote is both front and back, and size() - 2 would then wrap round.
        if (command->size() >= 2 && command->front() == L'"' && command->back() == L'"') {
            *command = command->substr(1, command->size() - 2);
        }
        return std::filesystem::path(*command);
    }
    // Whatever the running copy is called, the entry starts Tapwell.exe in its folder.
    std::filesystem::path Expected(const std::filesystem::path& program) override {
        // For example, C:\Tools\tapwell-1.2.exe gives C:\Tools\Tapwell.exe: only the folder of the
        // argument counts.
        return program.parent_path() / L"Tapwell.exe";
    }
    // One path whose file name differs from the registered one, one with a space, which is stored
    // quoted, and one with characters outside ASCII.
    std::vector<std::filesystem::path> Programs() override {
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

INSTANTIATE_TEST_SUITE_P(Win32, AutostartContract,
                         ::testing::Values(contract::AutostartBackend{
                             "Registry", [] { return std::make_unique<RegistryAutostartSubject>(); }}),
                         contract::AutostartBackendName);

class RegistryAutostartTest : public ::testing::Test {
protected:
    // Runs even after a failed assertion, so an entry left in the machine-wide key does not reach
    // the next test. The result is dropped because the test may have removed the entry already.
    void TearDown() override { (void)RegistryAutostart().Unregister(); }
};

TEST_F(RegistryAutostartTest, RegisterStoresTheFolderWithTapwellExeAndUnregisterRemovesIt) {
    struct Case {
        const wchar_t* program;
        const wchar_t* command;
    };
    // Only the second row expects quotes, as only its path has a space. The first row also shows
    // the file name being replaced.
    for (const Case& c :
         {Case{L"C:\\Tools\\tapwell-1.2.exe", L"C:\\Tools\\Tapwell.exe"},
          Case{L"C:\\Program Files\\Tapwell\\Tapwell.exe", L"\"C:\\Program Files\\Tapwell\\Tapwell.exe\""},
          Case{L"D:\\Caf\u00e9\\T\u4e2d\\Tapwell.exe", L"D:\\Caf\u00e9\\T\u4e2d\\Tapwell.exe"}}) {
        SCOPED_TRACE(testing::PrintToString(std::filesystem::path(c.program).u8string()));
        RegistryAutostart autostart;
        const AutostartResult registered = autostart.Register(c.program);
        EXPECT_TRUE(registered.ok) << registered.reason;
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
    // The fixed beginning is compared by itself, since the text after it comes from the system;
    // the next check only asks that something follows.
    EXPECT_EQ(registered.reason.substr(0, prefix.size()), prefix);
    EXPECT_GT(registered.reason.size(), prefix.size()) << "the system's reason is missing";
    const AutostartResult unregistered = broken.Unregister();
    EXPECT_FALSE(unregistered.ok);
    EXPECT_FALSE(unregistered.reason.empty());
}

}  // namespace
}  // namespace tapwell
