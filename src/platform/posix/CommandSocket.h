#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tapwell {

// How tapwell --stop, --pause and --capture reach the running program: a Unix
// socket, `control`, in a folder of the user's own, $XDG_RUNTIME_DIR/tapwell
// (mode 0700; the socket 0600). A command is one line of text ("stop\n");
// the program answers "ok\n" when it took it and "unknown\n" when not, and
// closes the connection. Only the program's own user is heard. A lock file
// beside the socket lets programs that start at once make it one at a time.

inline constexpr const char* kCommandFolderName = "tapwell";
inline constexpr const char* kCommandSocketName = "control";

// The folder that holds the socket, or why there is none (`problem`, one
// sentence): XDG_RUNTIME_DIR unset, empty or not an absolute path. There is
// no fall-back to a shared temporary folder.
struct CommandFolder {
    std::filesystem::path folder;
    std::string problem;
};
CommandFolder CommandFolderFor(const char* runtimeDirectory);
// The same from this process's XDG_RUNTIME_DIR.
CommandFolder CommandFolderFromEnvironment();

// Whether a process of user `peer` may command a program of user `own`:
// only the same user may.
bool PeerMayCommand(uid_t peer, uid_t own);

// Why `folder` cannot hold the socket safely: not there, no folder (a link
// to one counts as none), another user's, or open to its group or others.
// Empty when it can.
std::string UnsafeFolderReason(const std::filesystem::path& folder);

// The running program's end: listens on the socket without ever blocking.
// Fd() becomes readable when a connection or a line waits; Service() then
// handles what is ready, and nothing that is not.
class CommandListener {
public:
    // Takes a line (without its line end) and says whether it was a command.
    using Handler = std::function<bool(std::string_view line)>;
    // The longest line read; a longer one is dropped unread after this much.
    static constexpr std::size_t kMaxLine = 64;
    // Connections that have not sent their line yet; the oldest goes for a newer.
    static constexpr std::size_t kMaxPending = 8;

    // Makes `folder` (0700) when it is missing, checks it, removes a socket a
    // program that no longer runs left there (nothing answers it), and listens.
    // Null, with one sentence in `problem`, when it cannot, or when another
    // running program already listens there: that one keeps the commands.
    static std::unique_ptr<CommandListener> Open(const std::filesystem::path& folder, Handler handler,
                                                 std::string& problem);
    // Closes, and removes the socket when it is still the one this made.
    ~CommandListener();
    CommandListener(const CommandListener&) = delete;
    CommandListener& operator=(const CommandListener&) = delete;

    // What to watch for reading.
    int Fd() const { return m_ready; }
    // Accepts new connections and reads the lines that came; runs the handler
    // for each whole line and answers. Returns at once when nothing is ready.
    void Service();
    const std::filesystem::path& SocketPath() const { return m_path; }
    // Connections still waiting for their line.
    std::size_t Pending() const { return m_pending.size(); }

private:
    struct Connection {
        int fd = -1;
        std::string line;
    };
    CommandListener(std::filesystem::path path, Handler handler);
    void AcceptAll();
    // False when the connection is done with and closed.
    bool Read(Connection& connection);
    void Close(Connection& connection);

    std::filesystem::path m_path;
    Handler m_handler;
    int m_listen = -1;
    int m_ready = -1;  // an epoll set of the listening socket and the pending connections
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_servicing = false;
    std::vector<Connection> m_pending;
};

// tapwell --stop and the others: sends `word` to the running program in
// `folder` and waits at most `timeout` for its answer.
struct CommandSent {
    int status = 1;       // 0: a running program took it; 1: none did
    std::string message;  // one sentence for the user when none did
};
inline constexpr int kCommandTaken = 0;
inline constexpr int kCommandNotTaken = 1;
CommandSent SendCommand(const CommandFolder& folder, std::string_view word, std::chrono::milliseconds timeout);

}  // namespace tapwell
