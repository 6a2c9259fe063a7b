#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tapwell::test {

// How a child process starts.
struct ChildOptions {
    bool captureOutput = false;                     // its standard output on a pipe we read
    int extraFd = -1;                               // when not -1, handed to the child as its file descriptor 3
    bool quiet = false;                             // its error output to /dev/null
    bool errorsToOutput = false;                    // with captureOutput: its error output on that pipe too
    std::filesystem::path errorFile;                // when set (and not quiet), its error output to this file
    bool noInput = false;                           // its standard input from /dev/null
    bool ownSession = false;                        // a session of its own: no controlling terminal
    std::filesystem::path folder;                   // its working folder; empty: ours
    std::vector<std::string> dropVariablePrefixes;  // our variables it does not get, by name prefix
    std::vector<std::string> environment;           // "NAME=value", added after ours
};

// What a child left when it ended.
struct ChildOutcome {
    int status = -1;     // its exit status, or -1 when it did not exit normally
    std::string output;  // all it wrote to its standard output
    bool hung = false;   // it was still running at the time-out and was killed
};

// The one way the tests start a program: from an argument list (found on
// PATH), never through a shell. Ended with SIGTERM and reaped when the object
// goes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& args, const ChildOptions& options);
    explicit ChildProcess(const std::vector<std::string>& args, bool captureOutput = false, int extraFd = -1,
                          bool quiet = false)
        : ChildProcess(args, Options(captureOutput, extraFd, quiet)) {}
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // The next line of output without its line end; false on time-out or end of output.
    bool ReadLine(std::string& line, std::chrono::milliseconds timeout);
    // Waits for the exit; the exit status, or -1 when it did not exit normally.
    int Wait();
    // Reads the whole output (when captured) and waits for the exit, for at
    // most `timeout`; a child still running then is killed and counts as hung.
    ChildOutcome RunToEnd(std::chrono::milliseconds timeout);
    void Terminate();
    // Sends `signal` and returns at once.
    void Signal(int signal);

private:
    static ChildOptions Options(bool captureOutput, int extraFd, bool quiet) {
        ChildOptions options;
        options.captureOutput = captureOutput;
        options.extraFd = extraFd;
        options.quiet = quiet;
        return options;
    }

    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_buffer;
};

// Runs a program to its end; its exit status, or -1.
int RunProgram(const std::vector<std::string>& args);

}  // namespace tapwell::test
