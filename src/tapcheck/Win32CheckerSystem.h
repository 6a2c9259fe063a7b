#pragma once

#include "tapcheck/CheckerSystem.h"

namespace tapwell {

// The checker on Windows: GetSystemDirectoryA, a message box and ShellExecuteA.
class Win32CheckerSystem : public CheckerSystem {
public:
    std::string SystemDirectory() override;
    bool AskYesNo(const std::string& title, const std::string& text) override;
    int StartTapwell() override;
    void OpenAddress(const std::string& address) override;
};

}  // namespace tapwell
