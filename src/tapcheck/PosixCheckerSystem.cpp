#include "tapcheck/PosixCheckerSystem.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "tapcheck/PlatformCheck.h"

extern char** environ;

namespace tapwell {
namespace {

constexpr const char* kHelpText =
    "Usage: tapcheck [OPTION]\n"
    "Check that tapwell is beside tapcheck (in the same folder, as the package\n"
    "installs them) and is a program this system can run, then start it;\n"
    "otherwise say what to do.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status: 1 when tapwell is missing or not right; otherwise the result of\n"
    "starting tapwell: 33 when it was started, else the shell's error (2: not\n"
    "found, 5: access denied). A wrong option exits with 2.\n";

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

constexpr char kElfMagic[4] = {'\x7f', 'E', 'L', 'F'};

}  // namespace

PosixCheckerSystem::PosixCheckerSystem(Options options) : m_options(std::move(options)) {}

PosixCheckerSystem::~PosixCheckerSystem() {
    if (m_options.closeTerminal && m_options.terminalIn != nullptr) std::fclose(m_options.terminalIn);
}

PosixCheckerSystem::Options PosixCheckerSystem::FromEnvironment() {
    Options options;
    // Where this tapcheck is, links resolved: the folder that tapwell is installed in too.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) options.programFolder = self.parent_path();
    // The terminal itself rather than standard input: the box is not part of
    // the program's output, and without a terminal nobody is there to answer.
    if (std::FILE* terminal = std::fopen("/dev/tty", "r+e")) {
        options.terminalIn = terminal;
        options.terminalOut = terminal;
        options.closeTerminal = true;
    }
    return options;
}

int RunPlatformCheck(std::FILE* out) {
    PosixCheckerSystem system(PosixCheckerSystem::FromEnvironment());
    return RunProgramCheck(system, LinuxProgramCheck(), out);
}

const char* PlatformHelpText() { return kHelpText; }

std::string PosixCheckerSystem::ProgramFolder() { return m_options.programFolder.string(); }

// No file of the system is checked on Linux.
std::string PosixCheckerSystem::SystemDirectory() { return {}; }

std::filesystem::path PosixCheckerSystem::ProgramPath() const {
    return m_options.programFolder / std::string(NeededFileName(LinuxProgramCheck(), NeededFile::Program));
}

std::optional<FileLook> PosixCheckerSystem::Look(NeededFile file) {
    if (file != NeededFile::Program || m_options.programFolder.empty()) return std::nullopt;
    const std::filesystem::path path = ProgramPath();
    // Not blocking: a pipe by that name would hold the open until a writer came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    FileLook look;
    look.size = static_cast<std::uint64_t>(opened.st_size);
    char head[sizeof kElfMagic] = {};
    const bool elf =
        ::read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kElfMagic, 4) == 0;
    ::close(fd);
    look.runnable = elf && ::access(path.c_str(), X_OK) == 0;
    return look;
}

void PosixCheckerSystem::Tell(const std::string& title, const std::string& text) {
    if (m_options.terminalIn == nullptr || m_options.terminalOut == nullptr) return;
    std::fprintf(m_options.terminalOut, "%s: %s [OK: Enter] ", title.c_str(), text.c_str());
    std::fflush(m_options.terminalOut);
    char answer[64];
    // Up to the end of the line, however long it is.
    while (std::fgets(answer, sizeof answer, m_options.terminalIn) != nullptr) {
        if (std::strchr(answer, '\n') != nullptr) break;
    }
}

int PosixCheckerSystem::StartTapwell() {
    // The tapwell that was checked, by its whole path, with no arguments and no
    // shell; it keeps the user's current folder.
    if (m_options.programFolder.empty()) return ShellErrorFor(ENOENT);
    const std::string program = ProgramPath().string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    pid_t child = 0;
    const int error = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    return error == 0 ? kStartedStatus : ShellErrorFor(error);
}

}  // namespace tapwell
