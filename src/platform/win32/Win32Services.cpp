#include "platform/win32/Win32Services.h"

#include <windows.h>

#include <string>

#include "platform/win32/RegistryAutostart.h"
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/Win32EventLoop.h"
#include "platform/win32/Win32InputOps.h"
#include "platform/win32/Win32ScreenPicker.h"
#include "platform/win32/Win32ScreenReader.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32SystemInfo.h"
#include "platform/win32/Win32Text.h"

namespace tapwell {
namespace {

// An unset variable gives nullopt, while one set to an empty value gives an empty string, because
// the size asked for first counts the terminator.
std::optional<std::string> Environment(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    // On success the length leaves out the terminator: a size of 6 gives a length of 5. A length
    // of size or more means the value grew between the calls, and the result is then empty.
    value.resize(length < size ? length : 0);
    return WideToUtf8(value);
}

std::filesystem::path ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::filesystem::current_path();
        // A length equal to the buffer's size means the path was cut off, so the buffer doubles,
        // from 260 to 520 and on, until it fits.
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path).parent_path();
        }
        path.resize(path.size() * 2);
    }
}

// The folder's attributes do not say whether files can be made in it: try.
bool CanCreateFilesIn(const std::filesystem::path& folder) {
    const std::filesystem::path probe = folder / L"tapwell-write-probe.tmp";
    // Closing the handle deletes the probe, and CREATE_NEW leaves a file already there untouched.
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(file);
    return true;
}

}  // namespace

PlatformServices CreateWin32Services() {
    PlatformServices services;
    services.input = std::make_unique<Win32InputOps>();
    services.eventLoop = std::make_unique<Win32EventLoop>();
    auto dialogs = std::make_unique<Win32Dialogs>();
    auto picker = std::make_unique<Win32ScreenPicker>();
    // The picker's window and box are modal to the main window as the boxes are.
    services.ownBoxes = [boxes = dialogs.get(), picking = picker.get()](void* window) {
        boxes->SetOwner(static_cast<HWND>(window));
        picking->SetOwner(static_cast<HWND>(window));
    };
    services.dialogs = std::move(dialogs);
    services.screenPicker = std::move(picker);
    services.shell = std::make_unique<Win32Shell>();
    services.systemInfo = std::make_unique<Win32SystemInfo>();
    services.autostart = std::make_unique<RegistryAutostart>();
    services.screen = std::make_unique<Win32ScreenReader>();
    return services;
}

DataFolderInputs GatherWin32DataFolderInputs() {
    DataFolderInputs inputs;
    inputs.programFolder = ProgramFolder();
    inputs.programFolderWritable = CanCreateFilesIn(inputs.programFolder);
    inputs.tapwellHome = Environment(L"TAPWELL_HOME");
    inputs.xdgConfigHome = Environment(L"APPDATA");
    inputs.home = Environment(L"USERPROFILE");
    return inputs;
}

}  // namespace tapwell
