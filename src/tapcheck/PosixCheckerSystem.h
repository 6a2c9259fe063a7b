#pragma once

#include <cstdio>
#include <string>

#include "tapcheck/CheckerSystem.h"

namespace tapwell {

// Default of the folder that stands in for the Windows system directory.
inline constexpr const char* kDefaultSystemDirectory = "/usr/lib";
inline constexpr const char* kSystemDirectoryVariable = "TAPCHECK_SYSTEM_DIR";
// Tapwell's file on Linux, started from the current folder.
inline constexpr const char* kTapwellProgram = "./tapwell";
// The shell's "started" value: anything above 32 means success.
inline constexpr int kStartedStatus = 33;

// The checker on Linux: the system directory is a setting, the question is
// asked on the terminal, and programs start from an argument list.
class PosixCheckerSystem : public CheckerSystem {
public:
    struct Options {
        std::string systemDirectory = kDefaultSystemDirectory;
        // The terminal the question goes to and comes from; null when there is none.
        std::FILE* terminalIn = nullptr;
        std::FILE* terminalOut = nullptr;
        bool closeTerminal = false;       // the terminal was opened for this object
        std::string opener = "xdg-open";  // looked up on PATH
    };

    explicit PosixCheckerSystem(Options options);
    ~PosixCheckerSystem() override;
    PosixCheckerSystem(const PosixCheckerSystem&) = delete;
    PosixCheckerSystem& operator=(const PosixCheckerSystem&) = delete;

    // Options from the environment and the controlling terminal (/dev/tty).
    static Options FromEnvironment();

    std::string SystemDirectory() override;
    bool AskYesNo(const std::string& title, const std::string& text) override;
    int StartTapwell() override;
    void OpenAddress(const std::string& address) override;

private:
    Options m_options;
};

}  // namespace tapwell
