/*
 * Runs a program through posix_spawnp and lets a test read its output, wait for its exit or end
 * it. A positive m_pid stands for a child not yet reaped; Wait clears it, so later calls cannot
 * signal a number that now belongs to another process. ReadLine and RunToEnd share m_buffer, so
 * bytes read past one line are kept for the next call. The destructor ends and reaps a child that
 * is still there.
 */
#include "helpers/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tapwell::test {

namespace {

bool StartsWithAny(const std::string& entry, const std::vector<std::string>& prefixes) {
    // Looks only at the start of the entry, so the prefix "QT_" matches "QT_X=1" but not
    // "MY_QT_X=1".
    for (const std::string& prefix : prefixes) {
        if (entry.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& args, const ChildOptions& options) {
    int pipeFds[2] = {-1, -1};
    // Close-on-exec keeps the pipe's original descriptors out of the started program; the copies
    // made by dup2 stay open.
    if (options.captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.captureOutput) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (options.extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, options.extraFd, 3);
    if (options.quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The actions run in the order added, so with quiet also set the pipe replaces /dev/null.
    if (options.captureOutput && options.errorsToOutput) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    } else if (!options.quiet && !options.errorFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (options.noInput) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Comes after the error file, so a relative errorFile is opened from the parent's folder.
    if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.ownSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!StartsWithAny(*e, options.dropVariablePrefixes)) environment.emplace_back(*e);
    }
    // Added after the filter, so a variable with a dropped prefix can still be given anew.
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    std::vector<char*> envp;
    // Pointers are taken only once the list is complete, as growing it could move the strings.
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0) m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (options.captureOutput) {
        // While the parent held a write end, reading would never meet the end of the output.
        close(pipeFds[1]);
        m_output = pipeFds[0];
    }
}

ChildProcess::~ChildProcess() {
    Terminate();
    if (m_output >= 0) close(m_output);
}

bool ChildProcess::ReadLine(std::string& line, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The buffer is searched before any reading: after "a\nb\nc" arrives, two calls give "a"
        // and "b", and "c" stays buffered until its newline comes.
        if (const auto end = m_buffer.find('\n'); end != std::string::npos) {
            line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return true;
        }
        if (m_output < 0) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{m_output, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
        char chunk[256];
        const ssize_t got = read(m_output, chunk, sizeof chunk);
        if (got <= 0) return false;
        m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

// Blocks without a time limit. Gives -1 when there is no child, waitpid fails or a signal ended
// it, so a second call gives -1 too.
int ChildProcess::Wait() {
    if (m_pid <= 0) return -1;
    int status = 0;
    const pid_t pid = m_pid;
    m_pid = -1;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ChildOutcome ChildProcess::RunToEnd(std::chrono::milliseconds timeout) {
    ChildOutcome outcome;
    // One deadline covers both reading the output and waiting for the exit.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    };
    outcome.output = std::move(m_buffer);
    m_buffer.clear();
    while (m_output >= 0) {
        pollfd fd{m_output, POLLIN, 0};
        if (left().count() <= 0 || poll(&fd, 1, static_cast<int>(left().count())) <= 0) {
            outcome.hung = true;
            break;
        }
        char chunk[4096];
        const ssize_t got = read(m_output, chunk, sizeof chunk);
        if (got <= 0) break;
        outcome.output.append(chunk, static_cast<std::size_t>(got));
    }
    // Without output to read, the exit itself is waited for in small steps.
    auto running = [this] {
        siginfo_t info{};
        // WNOWAIT leaves the child to be reaped by Wait; si_pid stays 0 while it is still running.
        return waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    };
    while (!outcome.hung && m_pid > 0 && running()) {
        if (left().count() <= 0) {
            outcome.hung = true;
            break;
        }
        usleep(10000);
    }
    // A child killed here gives status -1, and the output gathered so far is kept.
    if (outcome.hung && m_pid > 0) kill(m_pid, SIGKILL);
    outcome.status = Wait();
    return outcome;
}

void ChildProcess::Terminate() {
    if (m_pid <= 0) return;
    // The programs end on SIGTERM their own way (a run stops, settings are
    // saved); one that does not within a while is killed, so no test hangs.
    kill(m_pid, SIGTERM);
    // At most 1000 waits of 10 ms, about ten seconds.
    for (int waited = 0; waited < 1000; ++waited) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0) break;
        usleep(10000);
    }
    // Also sent after a normal exit, where it has no effect: the unreaped child still holds its
    // number.
    kill(m_pid, SIGKILL);
    Wait();
}

void ChildProcess::Signal(int signal) {
    // The check matters because kill treats 0 and negative numbers as groups of processes.
    if (m_pid > 0) kill(m_pid, signal);
}

int RunProgram(const std::vector<std::string>& args) {
    ChildProcess child(args);
    return child.Wait();
}

}  // namespace tapwell::test
