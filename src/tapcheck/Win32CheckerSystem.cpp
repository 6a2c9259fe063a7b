#include "tapcheck/Win32CheckerSystem.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>

namespace tapwell {

std::unique_ptr<CheckerSystem> CreateCheckerSystem() { return std::make_unique<Win32CheckerSystem>(); }

std::string Win32CheckerSystem::SystemDirectory() {
    char buffer[128];
    const UINT length = GetSystemDirectoryA(buffer, sizeof buffer);
    if (length == 0) return {};
    if (length < sizeof buffer) return std::string(buffer, length);
    // Too long for the check's buffer: fetch it whole so it can be shown;
    // the check then reports the runtime as not found.
    std::string whole(length, '\0');
    const UINT again = GetSystemDirectoryA(whole.data(), length);
    whole.resize(again < length ? again : 0);
    return whole;
}

bool Win32CheckerSystem::AskYesNo(const std::string& title, const std::string& text) {
    return MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_YESNO) == IDYES;
}

int Win32CheckerSystem::StartTapwell() {
    HINSTANCE result = ShellExecuteA(nullptr, "open", "Tapwell.exe", nullptr, nullptr, SW_SHOW);
    return static_cast<int>(reinterpret_cast<std::intptr_t>(result));
}

void Win32CheckerSystem::OpenAddress(const std::string& address) {
    ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_HIDE);
}

}  // namespace tapwell
