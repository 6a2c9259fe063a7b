#pragma once

#include <windows.h>

#include <string>

#include "options/Autostart.h"

namespace tapwell {

inline constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kRunValueName = L"tapwell";
inline constexpr const char* kWindowsProgramFile = "Tapwell.exe";

// Start at log-on through the user's own Run key (HKCU): the value "tapwell"
// holds the program folder followed by "\Tapwell.exe", quoted when it has a
// space. The program runs unelevated, and a standard user cannot write the
// machine-wide key (HKLM) that older versions used. Unregistering also removes
// such an old machine-wide value where the user may; a refusal there is no
// failure, since nothing the user can do about it would start Tapwell.
class RegistryAutostart final : public Autostart {
public:
    explicit RegistryAutostart(HKEY root = HKEY_CURRENT_USER, std::wstring keyPath = kRunKey,
                               HKEY oldRoot = HKEY_LOCAL_MACHINE);

    AutostartResult Register(const std::filesystem::path& program) override;
    AutostartResult Unregister() override;

    // The command stored for a program at this path.
    static std::wstring CommandFor(const std::filesystem::path& program);

private:
    HKEY m_root;
    std::wstring m_keyPath;
    HKEY m_oldRoot;  // where older versions registered; nullptr for none
};

}  // namespace tapwell
