#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "tapcheck/ProgramCheck.h"

namespace tapwell {

// The "started" value of the Windows shell, so that the exit status reads the
// same on every platform: anything above 32 means success.
inline constexpr int kStartedStatus = 33;

// The program check on Linux: tapwell in tapcheck's own folder (the package
// puts both in one bin folder), the box as a line on the terminal, and the
// start from an argument list.
class PosixCheckerSystem : public ProgramCheckSystem {
public:
    struct Options {
        std::filesystem::path programFolder;  // the folder that holds tapcheck
        // The terminal the box goes to and is answered from; null when there is none.
        std::FILE* terminalIn = nullptr;
        std::FILE* terminalOut = nullptr;
        bool closeTerminal = false;  // the terminal was opened for this object
    };

    explicit PosixCheckerSystem(Options options);
    ~PosixCheckerSystem() override;
    PosixCheckerSystem(const PosixCheckerSystem&) = delete;
    PosixCheckerSystem& operator=(const PosixCheckerSystem&) = delete;

    // Options for the running tapcheck: its own folder and the controlling terminal (/dev/tty).
    static Options FromEnvironment();

    std::string ProgramFolder() override;
    std::string SystemDirectory() override;
    std::optional<FileLook> Look(NeededFile file) override;
    void Tell(const std::string& title, const std::string& text) override;
    int StartTapwell() override;
    std::string DesktopReport() override;

private:
    std::filesystem::path ProgramPath() const;

    Options m_options;
};

}  // namespace tapwell
