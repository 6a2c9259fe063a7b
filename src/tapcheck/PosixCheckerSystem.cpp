#include "tapcheck/PosixCheckerSystem.h"

#include "tapcheck/PlatformCheck.h"
#include "tapcheck/RuntimeCheck.h"

#include <spawn.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace tapwell {
namespace {

constexpr const char* kHelpText =
    "Usage: tapcheck [OPTION]\n"
    "Check that the runtime file MSVBVM60.DLL is in the system directory with the\n"
    "right size, then start Tapwell; otherwise offer to download the runtime.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Environment:\n"
    "  TAPCHECK_SYSTEM_DIR     the system directory to look in (Linux; default\n"
    "                          /usr/lib)\n"
    "  TAPCHECK_DOWNLOAD_HOST  the host the runtime is downloaded from (default\n"
    "                          download.tapwell.example)\n"
    "\n"
    "Exit status: 1 when the runtime is missing or has the wrong size; otherwise\n"
    "the result of starting Tapwell: above 32 when it was started, else the\n"
    "shell's error (2: not found). A wrong option exits with 2.\n";

// The shell's failure values, so the exit status reads the same on every platform.
int ShellErrorFor(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return 2;  // file not found
        case EACCES:
        case EPERM: return 5;   // access denied
        case ENOMEM: return 8;  // out of memory
        default: return 0;      // out of resources
    }
}

int Spawn(const std::string& program, const std::vector<std::string>& arguments, bool searchPath) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    return searchPath ? posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ)
                      : posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
}

}  // namespace

PosixCheckerSystem::PosixCheckerSystem(Options options) : m_options(std::move(options)) {}

PosixCheckerSystem::~PosixCheckerSystem() {
    if (m_options.closeTerminal && m_options.terminalIn != nullptr) std::fclose(m_options.terminalIn);
}

PosixCheckerSystem::Options PosixCheckerSystem::FromEnvironment() {
    Options options;
    const char* directory = std::getenv(kSystemDirectoryVariable);
    if (directory != nullptr && directory[0] != '\0') options.systemDirectory = directory;
    // The terminal itself rather than standard input: the question is not part
    // of the program's output, and without a terminal the answer is No.
    if (std::FILE* terminal = std::fopen("/dev/tty", "r+")) {
        options.terminalIn = terminal;
        options.terminalOut = terminal;
        options.closeTerminal = true;
    }
    return options;
}

int RunPlatformCheck(std::FILE* out) {
    PosixCheckerSystem system(PosixCheckerSystem::FromEnvironment());
    return RunCheck(system, out, DownloadAddress(DownloadHost(std::getenv(kDownloadHostVariable))));
}

const char* PlatformHelpText() { return kHelpText; }

std::string PosixCheckerSystem::SystemDirectory() { return m_options.systemDirectory; }

bool PosixCheckerSystem::AskYesNo(const std::string& title, const std::string& text) {
    if (m_options.terminalIn == nullptr || m_options.terminalOut == nullptr) return false;
    std::fprintf(m_options.terminalOut, "%s: %s [y/N] ", title.c_str(), text.c_str());
    std::fflush(m_options.terminalOut);
    char answer[64];
    if (std::fgets(answer, sizeof answer, m_options.terminalIn) == nullptr) return false;
    const char* c = answer;
    while (*c == ' ' || *c == '\t') ++c;
    return *c == 'y' || *c == 'Y';
}

int PosixCheckerSystem::StartTapwell() {
    const int error = Spawn(kTapwellProgram, {}, false);
    return error == 0 ? kStartedStatus : ShellErrorFor(error);
}

void PosixCheckerSystem::OpenAddress(const std::string& address) { (void)Spawn(m_options.opener, {address}, true); }

}  // namespace tapwell
