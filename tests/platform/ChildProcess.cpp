/*
 * Starts a program with posix_spawnp and lets the caller read its output line by line, await its
 * exit or end it. The constructor fills m_pid and, when capturing, m_output, the read end of a
 * pipe whose bytes ReadLine gathers in m_buffer. Wait and Terminate both go by m_pid, which is
 * positive just while a started child has not been waited for. RunProgram uses the same steps for
 * a program that is simply run to its end.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tapwell::test {

ChildProcess::ChildProcess(const std::vector<std::string>& args, bool captureOutput, int extraFd, bool quiet) {
    int pipeFds[2] = {-1, -1};
    if (captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureOutput) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput) {
        // The child has its own copy of the write end; if ours stayed open, ReadLine would never
        // see the end of the output.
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
        // At the end of the output an unfinished last line stays in m_buffer and is not returned.
        if (got <= 0) return false;
        m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

int ChildProcess::Wait() {
    if (m_pid <= 0) return -1;
    int status = 0;
    const pid_t pid = m_pid;
    // Cleared before the wait, so that a later Wait returns -1 and a later Terminate or the
    // destructor signals no pid that may by then belong to another process.
    m_pid = -1;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::Terminate() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    Wait();
}

int RunProgram(const std::vector<std::string>& args) {
    ChildProcess child(args);
    return child.Wait();
}

}  // namespace tapwell::test
