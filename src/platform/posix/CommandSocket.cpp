#include "platform/posix/CommandSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "common/FileIo.h"
#include "common/TerminalText.h"

namespace tapwell {
namespace {

constexpr std::string_view kTaken = "ok\n";
constexpr std::string_view kUnknown = "unknown\n";
// Held while a program checks the socket and makes its own.
constexpr const char* kLockName = "lock";

std::string Shown(const std::filesystem::path& path) { return ShownOnTerminal(path.string()); }

// The socket's address; false when the path is too long for one.
bool AddressOf(const std::filesystem::path& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// The user of the process at the socket's other end; false when it cannot be known.
bool PeerUser(int fd, uid_t& uid) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) {
        return false;
    }
    uid = credentials.uid;
    return true;
}

bool PeerIsUs(int fd) {
    uid_t peer = 0;
    return PeerUser(fd, peer) && PeerMayCommand(peer, ::geteuid());
}

void SendQuietly(int fd, std::string_view text) {
    // The other end may be gone already: no SIGPIPE, no waiting.
    [[maybe_unused]] const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Whether a program listens at `address` now. A full backlog counts as one.
bool SomeoneListens(const sockaddr_un& address) {
    const Descriptor probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (probe.Get() < 0) return false;
    const int result = ::connect(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return result == 0 || errno == EAGAIN || errno == EINPROGRESS;
}

}  // namespace

CommandFolder CommandFolderFor(const char* runtimeDirectory) {
    CommandFolder place;
    if (runtimeDirectory == nullptr || *runtimeDirectory == '\0') {
        place.problem =
            "XDG_RUNTIME_DIR is not set, so there is no private folder where --stop, --pause and --capture "
            "meet the running Tapwell (a desktop session sets it; elsewhere set it to a folder of your own "
            "with mode 0700).";
        return place;
    }
    const std::filesystem::path base(runtimeDirectory);
    if (!base.is_absolute()) {
        place.problem = "XDG_RUNTIME_DIR (" + ShownOnTerminal(runtimeDirectory) +
                        ") is not an absolute path, so --stop, --pause and --capture cannot meet the running "
                        "Tapwell there.";
        return place;
    }
    place.folder = base / kCommandFolderName;
    return place;
}

CommandFolder CommandFolderFromEnvironment() { return CommandFolderFor(std::getenv("XDG_RUNTIME_DIR")); }

bool PeerMayCommand(uid_t peer, uid_t own) { return peer == own; }

std::string UnsafeFolderReason(const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return "it cannot be looked at: " + ErrnoText(errno);
    if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
    if (!S_ISDIR(info.st_mode)) return "it is no folder";
    if (info.st_uid != ::geteuid()) return "it belongs to another user";
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) return "its group or other users may use it";
    return "";
}

CommandListener::CommandListener(std::filesystem::path path, Handler handler)
    : m_path(std::move(path)), m_handler(std::move(handler)) {}

std::unique_ptr<CommandListener> CommandListener::Open(const std::filesystem::path& folder, Handler handler,
                                                       std::string& problem) {
    problem.clear();
    const std::filesystem::path path = folder / kCommandSocketName;
    const std::string shown = Shown(folder);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = "The folder " + shown + " for --stop, --pause and --capture could not be made (" + ErrnoText(errno) +
                  "): this Tapwell does not hear them.";
        return nullptr;
    }
    if (const std::string reason = UnsafeFolderReason(folder); !reason.empty()) {
        problem = "The folder " + shown + " is not safe for the socket of --stop, --pause and --capture (" + reason +
                  "): this Tapwell does not hear them.";
        return nullptr;
    }
    sockaddr_un address{};
    if (!AddressOf(path, address)) {
        problem = "The socket's path " + Shown(path) +
                  " is too long for a Unix socket: this Tapwell does not hear --stop, --pause and --capture.";
        return nullptr;
    }
    // Two programs that start at once look at the socket and make theirs one
    // after the other, so neither removes the other's as a stale one.
    const Descriptor lock(::open((folder / kLockName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.Get() >= 0) ::flock(lock.Get(), LOCK_EX);
    const std::string anotherListens = "Another Tapwell is running and hears --stop, --pause and --capture (at " +
                                       Shown(path) + "); this one does not.";
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode) || existing.st_uid != ::geteuid()) {
            problem = "Something other than Tapwell's socket is at " + Shown(path) +
                      ": this Tapwell does not hear --stop, --pause and --capture.";
            return nullptr;
        }
        if (SomeoneListens(address)) {
            problem = anotherListens;
            return nullptr;
        }
        // Left by a program that ended without removing it (killed, crashed).
        ::unlink(path.c_str());
    }

    std::unique_ptr<CommandListener> listener(new CommandListener(path, std::move(handler)));
    listener->m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    listener->m_ready = ::epoll_create1(EPOLL_CLOEXEC);
    if (listener->m_listen < 0 || listener->m_ready < 0) {
        problem = "No socket for --stop, --pause and --capture could be made (" + ErrnoText(errno) +
                  "): this Tapwell does not hear them.";
        return nullptr;
    }
    if (::bind(listener->m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Another program started at the same moment and was first.
        problem = errno == EADDRINUSE
                      ? anotherListens
                      : "The socket " + Shown(path) + " for --stop, --pause and --capture could not be made (" +
                            ErrnoText(errno) + "): this Tapwell does not hear them.";
        return nullptr;
    }
    // The folder already keeps everybody else out; the socket's own mode says so too.
    struct stat made {};
    if (::chmod(path.c_str(), 0600) != 0 || ::lstat(path.c_str(), &made) != 0 ||
        ::listen(listener->m_listen, static_cast<int>(kMaxPending)) != 0) {
        problem = "The socket " + Shown(path) + " for --stop, --pause and --capture could not be set up (" +
                  ErrnoText(errno) + "): this Tapwell does not hear them.";
        ::unlink(path.c_str());
        return nullptr;
    }
    listener->m_device = made.st_dev;
    listener->m_inode = made.st_ino;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listener->m_listen;
    if (::epoll_ctl(listener->m_ready, EPOLL_CTL_ADD, listener->m_listen, &event) != 0) {
        problem = "The socket " + Shown(path) + " for --stop, --pause and --capture cannot be watched (" +
                  ErrnoText(errno) + "): this Tapwell does not hear them.";
        return nullptr;  // the destructor removes the socket
    }
    return listener;
}

CommandListener::~CommandListener() {
    for (Connection& connection : m_pending) Close(connection);
    if (m_listen >= 0) {
        // Only our own: a later program may have put its socket there since.
        struct stat info {};
        if (m_inode != 0 && ::lstat(m_path.c_str(), &info) == 0 && info.st_dev == m_device && info.st_ino == m_inode) {
            ::unlink(m_path.c_str());
        }
        ::close(m_listen);
    }
    if (m_ready >= 0) ::close(m_ready);
}

void CommandListener::Close(Connection& connection) {
    if (connection.fd < 0) return;
    ::epoll_ctl(m_ready, EPOLL_CTL_DEL, connection.fd, nullptr);
    ::close(connection.fd);
    connection.fd = -1;
}

void CommandListener::AcceptAll() {
    for (;;) {
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN: all taken; anything else: tried again when it is readable again
        }
        // Another user's process is not heard, whatever reached the socket.
        if (!PeerIsUs(fd)) {
            ::close(fd);
            continue;
        }
        if (m_pending.size() >= kMaxPending) {
            Close(m_pending.front());
            m_pending.erase(m_pending.begin());
        }
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.fd = fd;
        if (::epoll_ctl(m_ready, EPOLL_CTL_ADD, fd, &event) != 0) {
            ::close(fd);
            continue;
        }
        m_pending.push_back(Connection{fd, {}});
    }
}

bool CommandListener::Read(Connection& connection) {
    char buffer[kMaxLine + 1];
    for (;;) {
        // Never more than the longest line and one byte beyond it.
        const std::size_t room = kMaxLine + 1 - connection.line.size();
        const ssize_t got = ::recv(connection.fd, buffer, room, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;  // the rest comes later
        const bool ended = got <= 0;
        if (got > 0) connection.line.append(buffer, static_cast<std::size_t>(got));
        const std::size_t newline = connection.line.find('\n');
        if (newline == std::string::npos && !ended && connection.line.size() <= kMaxLine) continue;
        if (newline == std::string::npos && (connection.line.size() > kMaxLine || connection.line.empty())) {
            // Too long to be a command, or nothing at all: dropped unanswered.
            Close(connection);
            return false;
        }
        const std::string line = connection.line.substr(0, newline);
        const bool taken = line.size() <= kMaxLine && m_handler && m_handler(line);
        SendQuietly(connection.fd, taken ? kTaken : kUnknown);
        Close(connection);
        return false;
    }
}

void CommandListener::Service() {
    // A handler that opens a box runs the event loop, which may call us
    // again: what is ready then waits for the outer call's return (the set
    // stays readable).
    if (m_servicing) return;
    m_servicing = true;
    epoll_event events[kMaxPending + 1];
    const int count = ::epoll_wait(m_ready, events, static_cast<int>(kMaxPending + 1), 0);
    bool listenReady = false;
    std::vector<int> readable;
    for (int i = 0; i < count; ++i) {
        if (events[i].data.fd == m_listen) {
            listenReady = true;
        } else {
            readable.push_back(events[i].data.fd);
        }
    }
    for (const int fd : readable) {
        for (std::size_t i = 0; i < m_pending.size(); ++i) {
            if (m_pending[i].fd != fd) continue;
            if (!Read(m_pending[i])) m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (listenReady) AcceptAll();
    // A connection accepted just now may hold its line already.
    for (std::size_t i = 0; i < m_pending.size();) {
        if (!Read(m_pending[i])) {
            m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    m_servicing = false;
}

CommandSent SendCommand(const CommandFolder& folder, std::string_view word, std::chrono::milliseconds timeout) {
    CommandSent sent;
    const std::string option = "--" + std::string(word);
    if (!folder.problem.empty()) {
        sent.message = folder.problem + " Nothing was sent.";
        return sent;
    }
    const std::filesystem::path path = folder.folder / kCommandSocketName;
    const std::string notRunning =
        "No Tapwell of yours is running that hears " + option + " (nothing answers at " + Shown(path) + ").";
    struct stat info {};
    if (::lstat(folder.folder.c_str(), &info) != 0 && errno == ENOENT) {
        sent.message = notRunning;
        return sent;
    }
    // Never to a socket someone else could have put there.
    if (const std::string reason = UnsafeFolderReason(folder.folder); !reason.empty()) {
        sent.message = "The folder " + Shown(folder.folder) + " is not safe for Tapwell's socket (" + reason +
                       "): " + option + " was not sent.";
        return sent;
    }
    sockaddr_un address{};
    if (!AddressOf(path, address)) {
        sent.message =
            "The socket's path " + Shown(path) + " is too long for a Unix socket: " + option + " was not sent.";
        return sent;
    }
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.Get() < 0) {
        sent.message = "No socket could be made (" + ErrnoText(errno) + "): " + option + " was not sent.";
        return sent;
    }
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        sent.message = errno == ENOENT || errno == ECONNREFUSED
                           ? notRunning
                           : "Tapwell's socket " + Shown(path) + " could not be reached (" + ErrnoText(errno) +
                                 "): " + option + " was not sent.";
        return sent;
    }
    if (!PeerIsUs(socket.Get())) {
        sent.message = "The program at " + Shown(path) + " is another user's: " + option + " was not sent.";
        return sent;
    }
    const std::string line = std::string(word) + "\n";
    if (::send(socket.Get(), line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        sent.message = "The running Tapwell could not be told (" + ErrnoText(errno) + "): " + option + " was not sent.";
        return sent;
    }
    // The answer: one short line, then the end.
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (answer.size() < kUnknown.size() + 1) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd watch{socket.Get(), POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[16];
        const ssize_t got = ::recv(socket.Get(), buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(got));
        if (answer.find('\n') != std::string::npos) break;
    }
    if (answer == kTaken) {
        sent.status = kCommandTaken;
    } else if (answer == kUnknown) {
        sent.message = "The running Tapwell does not know " + option + " (another version?).";
    } else {
        sent.message = "The running Tapwell did not answer " + option + " in time; it may not have taken it.";
    }
    return sent;
}

}  // namespace tapwell
