#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tapwell::test {

// A program started from an argument list (found on PATH), optionally with
// its standard output on a pipe we read lines from. Ended with SIGTERM and
// reaped when the object goes.
class ChildProcess {
public:
    // `extraFd`, when not -1, is handed to the child as its file descriptor 3;
    // `quiet` sends its error output to /dev/null.
    explicit ChildProcess(const std::vector<std::string>& args, bool captureOutput = false, int extraFd = -1,
                          bool quiet = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    // The next line of output without its line end; false on time-out or end of output.
    bool ReadLine(std::string& line, std::chrono::milliseconds timeout);
    // Waits for the exit; the exit status, or -1 when it did not exit normally.
    int Wait();
    void Terminate();

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_buffer;
};

// Runs a program to its end; its exit status, or -1.
int RunProgram(const std::vector<std::string>& args);

}  // namespace tapwell::test
