#include "tapcheck/PosixCheckerSystem.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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
    "Before the start it shows what tapwell --backend says: the desktop session\n"
    "and the input backend tapwell will use in it, with what that cannot do.\n"
    "\n"
    "Exit status: 1 when tapwell is missing or not right; otherwise the result of\n"
    "starting tapwell: 33 when it was started, else the shell's error (2: not\n"
    "found, 5: access denied). A wrong option exits with 2.\n";

// The shell's failure values, so the exit status reads the same on every platform.
int ShellErrorFor(int error) {
    // Every result stays at 32 or less, which callers read as "not started".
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
    // Only the input side is closed, because FromEnvironment stores the same stream as input and
    // output and a second close would be an error.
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

std::string PosixCheckerSystem::DesktopReport() {
    // tapwell --backend, by its whole path and with no shell; what it prints,
    // within a few seconds and a few lines' worth.
    constexpr std::size_t kMostBytes = 4096;
    constexpr auto kLongest = std::chrono::seconds(10);
    if (m_options.programFolder.empty()) return {};
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    const std::string program = ProgramPath().string();
    std::string option = "--backend";
    std::vector<char*> argv{const_cast<char*>(program.c_str()), option.data(), nullptr};
    pid_t child = 0;
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string said;
    if (error == 0) {
        const auto until = std::chrono::steady_clock::now() + kLongest;
        char buffer[512];
        while (said.size() < kMostBytes) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd readable{pipeEnds[0], POLLIN, 0};
            const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            said.append(buffer, static_cast<std::size_t>(got));
        }
        // One that has not ended by now is not waited for any longer.
        ::kill(child, SIGKILL);
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(pipeEnds[0]);
    if (said.size() > kMostBytes) said.resize(kMostBytes);
    while (!said.empty() && said.back() == '\n') said.pop_back();
    return said;
}

}  // namespace tapwell
