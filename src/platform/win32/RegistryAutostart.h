#pragma once

#include <windows.h>

#include <string>

#include "options/Autostart.h"

namespace tapwell {

inline constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kRunValueName = L"tapwell";
inline constexpr const char* kWindowsProgramFile = "Tapwell.exe";

// Start at log-on through the machine-wide Run key: the value "tapwell" holds
// the program folder followed by "\Tapwell.exe", quoted when it has a space.
class RegistryAutostart final : public Autostart {
public:
    explicit RegistryAutostart(HKEY root = HKEY_LOCAL_MACHINE, std::wstring keyPath = kRunKey);

    AutostartResult Register(const std::filesystem::path& program) override;
    AutostartResult Unregister() override;

    // The command stored for a program at this path.
    static std::wstring CommandFor(const std::filesystem::path& program);

private:
    HKEY m_root;
    std::wstring m_keyPath;
};

}  // namespace tapwell
