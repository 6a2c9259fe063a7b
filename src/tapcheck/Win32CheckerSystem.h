#pragma once

#include <filesystem>

#include "tapcheck/ProgramCheck.h"

namespace tapwell {

// The program check on Windows: Tapwell.exe in tapcheck's own folder, the
// common controls in the system directory, a message box and ShellExecuteW.
class Win32CheckerSystem : public ProgramCheckSystem {
public:
    Win32CheckerSystem();

    std::string ProgramFolder() override;
    std::string SystemDirectory() override;
    std::optional<FileLook> Look(NeededFile file) override;
    void Tell(const std::string& title, const std::string& text) override;
    int StartTapwell() override;

private:
    std::filesystem::path m_programFolder;  // the folder that holds tapcheck.exe
    std::filesystem::path m_systemDirectory;
};

}  // namespace tapwell
