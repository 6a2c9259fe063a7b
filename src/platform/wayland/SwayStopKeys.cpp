#include "platform/wayland/SwayStopKeys.h"

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tapwell {

namespace {

// The i3 IPC framing sway speaks: "i3-ipc", the payload's length and the
// message type, both 32-bit in the machine's byte order, then the payload.
constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::size_t kHeaderSize = sizeof kMagic + 8;
constexpr std::uint32_t kRunCommand = 0;
constexpr std::uint32_t kSubscribe = 2;
constexpr std::uint32_t kBindingEvent = 0x80000005;
constexpr std::chrono::milliseconds kAnswerTimeout{2000};

// What the bindings run: nothing, under names that tell them apart.
constexpr const char* kStopCommand = "nop tapwell-stop";
constexpr const char* kPauseCommand = "nop tapwell-pause";
constexpr const char* kCaptureCommand = "nop tapwell-capture";
// The digits' add the digit and the binding program's process id:
// "nop tapwell-digit-3 1234".
constexpr const char* kDigitCommand = "nop tapwell-digit-";

// Whether no process `pid` runs any more.
bool Gone(long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

int ConnectTo(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool Send(int fd, std::uint32_t type, const std::string& payload) {
    std::string message(kMagic, sizeof kMagic);
    const auto length = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char*>(&length), sizeof length);
    message.append(reinterpret_cast<const char*>(&type), sizeof type);
    message += payload;
    std::size_t sent = 0;
    while (sent < message.size()) {
        const ssize_t n = send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Takes one whole message off the front of `bytes`; false while it is not all there.
bool TakeMessage(std::string& bytes, std::uint32_t& type, std::string& payload) {
    if (bytes.size() < kHeaderSize) return false;
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data() + sizeof kMagic, sizeof length);
    std::memcpy(&type, bytes.data() + sizeof kMagic + 4, sizeof type);
    if (bytes.size() < kHeaderSize + length) return false;
    payload = bytes.substr(kHeaderSize, length);
    bytes.erase(0, kHeaderSize + length);
    return true;
}

// Reads the answer to a request, waiting at most kAnswerTimeout.
bool ReadAnswer(int fd, std::uint32_t wantedType, std::string& payload) {
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    for (;;) {
        std::uint32_t type = 0;
        while (TakeMessage(bytes, type, payload)) {
            if (type == wantedType) return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd poller{fd, POLLIN, 0};
        if (poll(&poller, 1, static_cast<int>(left.count())) <= 0) return false;
        char chunk[4096];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) return false;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
}

// Sway answers a command with a list of results, one per command run; each
// says "success": true or false.
bool Succeeded(const std::string& answer) {
    return answer.find("\"success\": true") != std::string::npos &&
           answer.find("\"success\": false") == std::string::npos;
}

}  // namespace

std::unique_ptr<SwayStopKeys> SwayStopKeys::Connect(const std::string& socketPath) {
    const int commands = ConnectTo(socketPath);
    if (commands < 0) return nullptr;
    const int events = ConnectTo(socketPath);
    if (events < 0) {
        close(commands);
        return nullptr;
    }
    std::unique_ptr<SwayStopKeys> keys(new SwayStopKeys(commands, events));
    std::string answer;
    if (!Send(events, kSubscribe, "[\"binding\"]") || !ReadAnswer(events, kSubscribe, answer) || !Succeeded(answer)) {
        return nullptr;
    }
    return keys;
}

SwayStopKeys::~SwayStopKeys() {
    if (m_taken) Take(false);
    if (m_captureTaken) TakeCaptureKey(false);
    if (m_digitsTaken) TakeDigits(false);
    close(m_commands);
    close(m_events);
    if (m_quietWriteEnd >= 0) close(m_quietWriteEnd);
}

bool SwayStopKeys::Run(const std::string& command) {
    std::string answer;
    return Send(m_commands, kRunCommand, command) && ReadAnswer(m_commands, kRunCommand, answer) && Succeeded(answer);
}

bool SwayStopKeys::Take(bool taken) {
    if (taken == m_taken) return true;
    bool done = false;
    if (taken) {
        // What was pressed before the run does not stop it.
        ReadEvents();
        m_escape = m_f6 = false;
        // Also while a window inhibits the compositor's shortcuts: a stop must always act.
        done = Run(std::string("bindsym --no-repeat --inhibited Escape ") + kStopCommand +
                   "; bindsym --no-repeat --inhibited F6 " + kPauseCommand);
    } else {
        done = Run("unbindsym --inhibited Escape; unbindsym --inhibited F6");  // the flags name the binding
    }
    // Given back even when sway refused: nothing of ours is left bound then.
    m_taken = taken && done;
    return done;
}

bool SwayStopKeys::TakeCaptureKey(bool taken) {
    if (taken == m_captureTaken) return true;
    bool done = false;
    if (taken) {
        ReadEvents();
        m_f12 = false;
        // Not while a window inhibits shortcuts (a remote desktop, a game):
        // a capture can wait, and such a window wants its F12.
        done = Run(std::string("bindsym --no-repeat F12 ") + kCaptureCommand);
    } else {
        done = Run("unbindsym F12");
    }
    m_captureTaken = taken && done;
    return done;
}

bool SwayStopKeys::TakeDigits(bool taken) {
    if (taken == m_digitsTaken) return true;
    std::string bind, unbind;
    for (int digit = 0; digit <= 9; ++digit) {
        const std::string key = std::to_string(digit);
        const char* separator = digit == 0 ? "" : "; ";
        // By the symbol, as on the other desktops; not while a window
        // inhibits shortcuts, as F12.
        bind += separator + ("bindsym --no-repeat " + key + " " + kDigitCommand + key + " " + std::to_string(getpid()));
        unbind += separator + ("unbindsym " + key);
    }
    if (!taken) {
        const bool done = Run(unbind);
        m_digitsTaken = false;
        return done;
    }
    // What was pressed before does not capture.
    ReadEvents();
    m_digits = {};
    m_digitsTaken = Run(bind);
    // None or all: those that were bound go again.
    if (!m_digitsTaken) Run(unbind);
    return m_digitsTaken;
}

void SwayStopKeys::ReadEvents() {
    for (;;) {
        pollfd poller{m_events, POLLIN, 0};
        if (poll(&poller, 1, 0) <= 0) break;
        char chunk[4096];
        const ssize_t n = read(m_events, chunk, sizeof chunk);
        if (n == 0) {
            // Sway has gone, and the session with it. The descriptor becomes
            // one that is never readable, so that a watcher of it falls quiet.
            int quiet[2] = {-1, -1};
            if (pipe2(quiet, O_CLOEXEC) == 0) {
                dup2(quiet[0], m_events);
                close(quiet[0]);
                m_quietWriteEnd = quiet[1];
            }
            m_taken = false;
            m_captureTaken = false;
            m_digitsTaken = false;
            break;
        }
        if (n < 0) break;
        m_pending.append(chunk, static_cast<std::size_t>(n));
    }
    std::uint32_t type = 0;
    std::string payload;
    while (TakeMessage(m_pending, type, payload)) {
        if (type != kBindingEvent) continue;
        if (m_captureTaken && payload.find(kCaptureCommand) != std::string::npos) m_f12 = true;
        if (const std::size_t digit = payload.find(kDigitCommand); digit != std::string::npos) {
            HeardDigit(payload.substr(digit + std::strlen(kDigitCommand)));
        }
        if (!m_taken) continue;
        if (payload.find(kStopCommand) != std::string::npos) m_escape = true;
        if (payload.find(kPauseCommand) != std::string::npos) m_f6 = true;
    }
}

bool SwayStopKeys::TakeEscape() { return std::exchange(m_escape, false); }

bool SwayStopKeys::TakeF6() { return std::exchange(m_f6, false); }

bool SwayStopKeys::TakeF12() { return std::exchange(m_f12, false); }

void SwayStopKeys::HeardDigit(const std::string& rest) {
    if (rest.size() < 3 || rest[0] < '0' || rest[0] > '9' || rest[1] != ' ') return;
    const int digit = rest[0] - '0';
    const long pid = std::strtol(rest.c_str() + 2, nullptr, 10);
    if (pid == getpid()) {
        if (m_digitsTaken) m_digits[static_cast<std::size_t>(digit)] = true;
    } else if (Gone(pid)) {
        // A Tapwell that ended without giving its digits back (it crashed):
        // this one gives them back as they are pressed. Another Tapwell's
        // that still runs stays.
        Run("unbindsym " + std::to_string(digit));
    }
}

bool SwayStopKeys::TakeDigit(int digit) {
    if (digit < 0 || digit > 9) return false;
    return std::exchange(m_digits[static_cast<std::size_t>(digit)], false);
}

}  // namespace tapwell
