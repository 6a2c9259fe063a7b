/*
 * Turns caught signals into bytes on a non-blocking pipe that an event loop can watch. The
 * constructor opens the pipe before it installs the handler, the handler writes the signal's
 * number, and Take drains the pipe later in ordinary code. The destructor puts the old handlers
 * back before it closes the pipe.
 */
#include "platform/posix/EndSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tapwell {
namespace {

// The handler's only state: where it writes.
volatile std::sig_atomic_t signalWriteEnd = -1;

extern "C" void NoteSignal(int signal) {
    // The write may change errno, and the handler can run between a failed call and the code that
    // looks at its errno.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe already says that a signal came.
    [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

EndSignals::EndSignals(std::initializer_list<int> caught) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_readEnd = ends[0];
    signalWriteEnd = ends[1];
    for (int signal : caught) {
        struct sigaction action = {};
        action.sa_handler = NoteSignal;
        sigemptyset(&action.sa_mask);
        // Reads and waits go on after the byte is written; the loop looks at the pipe.
        action.sa_flags = SA_RESTART;
        Previous previous{signal, {}};
        // Only a handler that was really replaced is remembered, so the destructor restores no
        // others.
        if (::sigaction(signal, &action, &previous.action) == 0) m_previous.push_back(previous);
    }
}

EndSignals::~EndSignals() {
    for (const Previous& previous : m_previous) ::sigaction(previous.signal, &previous.action, nullptr);
    if (m_readEnd < 0) return;
    const int writeEnd = signalWriteEnd;
    signalWriteEnd = -1;
    ::close(writeEnd);
    ::close(m_readEnd);
}

int EndSignals::Take() {
    if (m_readEnd < 0) return 0;
    int last = 0;
    unsigned char bytes[16];
    for (;;) {
        const ssize_t got = ::read(m_readEnd, bytes, sizeof bytes);
        if (got > 0) {
            // Bytes come out in the order they went in: SIGHUP then SIGTERM reads as 1, 15 and
            // leaves 15.
            last = bytes[got - 1];
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return last;
    }
}

std::string EndSignals::Name(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        case SIGINT: return "SIGINT";
        case SIGPIPE: return "SIGPIPE";
        default: return "signal " + std::to_string(signal);
    }
}

}  // namespace tapwell
