#pragma once

#include <csignal>
#include <initializer_list>
#include <string>
#include <vector>

namespace tapwell {

// Signals that ask the program to end (SIGTERM from a logout or systemd,
// SIGHUP, SIGINT from Ctrl+C), turned into a byte on a pipe: the handler only
// writes that byte, and the event loop hears of it as of any input and ends
// the program its own way (stop the run, save, tidy up). One at a time in a
// process; the handlers that were there before come back with its end.
class EndSignals {
public:
    explicit EndSignals(std::initializer_list<int> caught = {SIGTERM, SIGHUP, SIGINT});
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // Whether the handlers are in place.
    bool Ok() const { return m_readEnd >= 0; }
    // What becomes readable when a signal has come; -1 when not Ok.
    int ReadEnd() const { return m_readEnd; }
    // The last signal that came since the previous call, 0 for none; empties the pipe.
    int Take();
    // "SIGTERM", "SIGHUP", "SIGINT"; "signal N" for others.
    static std::string Name(int signal);

private:
    struct Previous {
        int signal;
        struct sigaction action;
    };
    int m_readEnd = -1;
    std::vector<Previous> m_previous;
};

}  // namespace tapwell
