// The Windows service factory and the data folder's inputs.
#include "platform/win32/Win32Services.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <map>

#include "common/DataPaths.h"
#include "contracts/ServicesContract.h"
#include "platform/win32/Win32ScreenPicker.h"
#include "platform/win32/Win32Text.h"

namespace tapwell {
namespace {

using contract::ServicesContract;

// Runs the services contract on what CreateWin32Services makes, then checks the application-data
// folder and the screen picker's owner. The subject lets the contract change environment
// variables: SetEnvironment keeps each variable's first value, and the destructor puts those back
// so later tests see the original environment. The picker test holds its thread in PickRegion, so
// a timer callback, ClosePicker, notes the owner's state in g_pickerSeen and closes the picker
// from within.
class Win32ServicesSubject : public contract::ServicesSubject {
public:
    ~Win32ServicesSubject() override {
        for (const auto& [name, value] : m_saved) Put(name, value);
    }

    PlatformServices Create() override { return CreateWin32Services(); }
    DataFolderInputs Gather() override { return GatherWin32DataFolderInputs(); }
    bool MakesDialogs() const override { return true; }
    bool KnowsWindowsVersion() const override { return true; }
    ScreenSize Screen() const override { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }
    std::string ProgramFileName() const override { return "test_wine.exe"; }
    std::string ConfigHomeVariable() const override { return "APPDATA"; }
    std::string HomeVariable() const override { return "USERPROFILE"; }
    void SetEnvironment(const std::string& name, const std::optional<std::string>& value) override {
        // Only the first change saves: after A is set to B and then C, A is what comes back.
        if (!m_saved.count(name)) m_saved[name] = Get(name);
        Put(name, value);
    }

private:
    static std::optional<std::string> Get(const std::string& name) {
        const std::wstring wide = Utf8ToWide(name);
        const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
        // The size counts the terminator, so 0 means there is no such variable.
        if (size == 0) return std::nullopt;
        std::wstring value(size, L'\0');
        // The second call returns the length without the terminator: "abc" gives 4 above and 3
        // here.
        value.resize(GetEnvironmentVariableW(wide.c_str(), value.data(), size));
        return WideToUtf8(value);
    }
    static void Put(const std::string& name, const std::optional<std::string>& value) {
        // A null value deletes the variable, which differs from setting it to empty.
        SetEnvironmentVariableW(Utf8ToWide(name).c_str(), value ? Utf8ToWide(*value).c_str() : nullptr);
    }

    std::map<std::string, std::optional<std::string>> m_saved;
};

INSTANTIATE_TEST_SUITE_P(Win32, ServicesContract,
                         ::testing::Values(contract::ServicesBackend{
                             "Win32", [] { return std::make_unique<Win32ServicesSubject>(); }}),
                         contract::ServicesBackendName);

// Wine, like Windows, gives every user an application-data folder.
TEST(ServicesTest, TheApplicationDataFolderIsRead) {
    EXPECT_TRUE(GatherWin32DataFolderInputs().xdgConfigHome.has_value());
}

// The window program's picker belongs to the window that ownBoxes names,
// as the boxes do: that window is its owner, and disabled while it is open.
struct PickerSeen {
    // Both defaults fail the test, so a picker that was never seen cannot pass.
    HWND owner = nullptr;
    bool ownerEnabled = true;
};
// Global because a timer callback gets no pointer of the caller's.
PickerSeen g_pickerSeen;

void CALLBACK ClosePicker(HWND, UINT, UINT_PTR, DWORD) {
    HWND picker = FindWindowW(Win32ScreenPicker::kPickerClass, nullptr);
    // Not up yet: the timer repeats, so a later tick looks again.
    if (picker == nullptr || !IsWindowVisible(picker)) return;
    g_pickerSeen.owner = GetWindow(picker, GW_OWNER);
    g_pickerSeen.ownerEnabled = IsWindowEnabled(g_pickerSeen.owner) != FALSE;
    PostMessageW(picker, WM_CLOSE, 0, 0);
}

TEST(ServicesTest, TheScreenPickerBelongsToTheWindowTheBoxesBelongTo) {
    PlatformServices services = CreateWin32Services();
    ASSERT_NE(services.screenPicker, nullptr);
    ASSERT_TRUE(services.ownBoxes);
    HWND owner = CreateWindowExW(0, L"STATIC", L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    services.ownBoxes(owner);
    g_pickerSeen = {};
    // Without a window the system picks the timer's id, which KillTimer needs. The callback runs
    // only while PickRegion dispatches this thread's messages.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &ClosePicker);
    const std::optional<ScreenRect> picked = services.screenPicker->PickRegion(Image(64, 48), "Drag");
    KillTimer(nullptr, timer);
    EXPECT_FALSE(picked.has_value());
    EXPECT_EQ(g_pickerSeen.owner, owner);
    EXPECT_FALSE(g_pickerSeen.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // Let go of the owner before its handle becomes invalid.
    services.ownBoxes(nullptr);
    DestroyWindow(owner);
}

}  // namespace
}  // namespace tapwell
