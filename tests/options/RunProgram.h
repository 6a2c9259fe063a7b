#pragma once

// Runs a real program from an argument list, for the tests that check what
// another program makes of Tapwell's files. POSIX only.
#if !defined(_WIN32)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace tapwell::test {

// The exit status, or -1 when it could not be started. `seconds` bounds the
// run through timeout(1), so a hung program fails the test instead of hanging it.
inline int RunProgram(std::vector<std::string> args, int seconds, const std::string& outputFile = "/dev/null") {
    args.insert(args.begin(), {"/usr/bin/timeout", "-k", "5", std::to_string(seconds)});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tapwell::test

#endif
