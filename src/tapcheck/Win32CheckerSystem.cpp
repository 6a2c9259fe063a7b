#include "tapcheck/Win32CheckerSystem.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <string>

#include "tapcheck/PlatformCheck.h"

namespace tapwell {
namespace {

constexpr const char* kHelpText =
    "Usage: tapcheck [OPTION]\n"
    "Check that Tapwell.exe is beside tapcheck.exe and that the system's common\n"
    "controls (COMCTL32.DLL) are in the system directory, then start Tapwell.exe;\n"
    "otherwise say what to do.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status: 1 when a file is missing or not right; otherwise the result of\n"
    "starting Tapwell: above 32 when it was started, else the shell's error\n"
    "(2: not found). A wrong option exits with 2.\n";

// A path as the console shows it: in the system's code page, as the ...A calls give it.
std::string Shown(const std::filesystem::path& path) {
    const std::wstring wide = path.wstring();
    if (wide.empty()) return {};
    const int size =
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

std::filesystem::path ModuleFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::filesystem::path SystemFolder() {
    const UINT length = GetSystemDirectoryW(nullptr, 0);
    if (length == 0) return {};
    std::wstring buffer(length, L'\0');
    const UINT got = GetSystemDirectoryW(buffer.data(), length);
    buffer.resize(got < length ? got : 0);
    return buffer;
}

}  // namespace

int RunPlatformCheck(std::FILE* out) {
    Win32CheckerSystem system;
    return RunProgramCheck(system, WindowsProgramCheck(), out);
}

const char* PlatformHelpText() { return kHelpText; }

Win32CheckerSystem::Win32CheckerSystem() : m_programFolder(ModuleFolder()), m_systemDirectory(SystemFolder()) {}

std::string Win32CheckerSystem::ProgramFolder() { return Shown(m_programFolder); }

std::string Win32CheckerSystem::SystemDirectory() { return Shown(m_systemDirectory); }

std::optional<FileLook> Win32CheckerSystem::Look(NeededFile file) {
    const std::filesystem::path path = (file == NeededFile::Program ? m_programFolder : m_systemDirectory) /
                                       std::filesystem::path(std::string(NeededFileName(WindowsProgramCheck(), file)));
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    FileLook look;
    LARGE_INTEGER size{};
    // Only a file has a size; a folder by that name does not open for reading here.
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
        CloseHandle(handle);
        return std::nullopt;
    }
    look.size = static_cast<std::uint64_t>(size.QuadPart);
    char head[2] = {};
    DWORD got = 0;
    look.runnable = ReadFile(handle, head, sizeof head, &got, nullptr) && got == 2 && head[0] == 'M' && head[1] == 'Z';
    CloseHandle(handle);
    return look;
}

void Win32CheckerSystem::Tell(const std::string& title, const std::string& text) {
    MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK);
}

int Win32CheckerSystem::StartTapwell() {
    // The one beside tapcheck that was checked, in its own folder, whatever the current folder is.
    const std::filesystem::path program =
        m_programFolder /
        std::filesystem::path(std::string(NeededFileName(WindowsProgramCheck(), NeededFile::Program)));
    HINSTANCE result = ShellExecuteW(nullptr, L"open", program.c_str(), nullptr, m_programFolder.c_str(), SW_SHOW);
    return static_cast<int>(reinterpret_cast<std::intptr_t>(result));
}

}  // namespace tapwell
