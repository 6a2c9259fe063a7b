#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace tapwell::test {

// Runs `work` in a child process, so that it may change the process (limits,
// user) and may even crash without ending the test. Returns the text `work`
// returned, or "child failed" when the child did not end normally.
inline std::string InChildProcess(const std::function<std::string()>& work) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string text = work();
        ssize_t ignored = write(fds[1], text.data(), text.size());
        (void)ignored;
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buffer[512];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
    return text;
}

// Runs `work` in a child process that has given up root, so that file access
// rights apply even when the tests run as root (as CI does). Returns the text
// that `work` returned, or "child failed".
inline std::string AsUnprivilegedUser(const std::function<std::string()>& work) {
    return InChildProcess([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        return work();
    });
}

// In a child process: lets the address space grow by at most `bytes` more,
// so that a larger allocation fails with std::bad_alloc.
inline void LimitAddressSpaceGrowth(size_t bytes) {
    size_t used = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        unsigned long pages = 0;
        if (std::fscanf(f, "%lu", &pages) == 1) used = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
        std::fclose(f);
    }
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = used + bytes;
    setrlimit(RLIMIT_AS, &limit);
}

}  // namespace tapwell::test
