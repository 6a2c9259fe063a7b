#include "helpers/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tapwell::test {

XvfbServer::XvfbServer(const std::vector<std::string>& extraArguments) {
    int pipeFds[2] = {-1, -1};
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    // -noreset: the keyboard map must survive between clients, or a test of
    // its restoration would pass on a server reset alone.
    std::vector<std::string> arguments{
        "Xvfb",      "-displayfd", "3",
        "-screen",   "0",          std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    m_process = std::make_unique<ChildProcess>(arguments, false, pipeFds[1], true);
    close(pipeFds[1]);
    std::string number;
    for (;;) {
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, 20000) <= 0) break;
        char c = 0;
        if (read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(pipeFds[0]);
    if (!number.empty()) m_name = ":" + number;
}

}  // namespace tapwell::test
