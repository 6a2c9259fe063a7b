// The socket through which tapwell --stop, --pause and --capture reach the
// running program: what reaches the listener and what is answered, the modes
// of its folder and socket, stale and live sockets, places that are not safe,
// other users, and what the sender says when nobody listens.
#include "platform/posix/CommandSocket.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "helpers/AsOtherUser.h"
#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;

// A connected socket to `path`; -1 when it cannot be.
int Connect(const std::filesystem::path& path) {
    // The address starts zeroed and the copy below stops one byte short of the field, so sun_path
    // ends in a zero byte whatever the length of the path.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // On failure the descriptor is closed here, so a caller owns one, and has to close it, only
    // when the result is not -1.
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

// Sends `bytes` (ending the sending when `endSending`) and reads the answer
// until the other end closes or 5 s pass.
std::string Exchange(const std::filesystem::path& path, const std::string& bytes, bool endSending) {
    const int fd = Connect(path);
    if (fd < 0) return "no connection";
    // The listener may close before taking everything: that is no failure here.
    [[maybe_unused]] const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Only the sending half is closed, so the answer can still be read. This is how "pause"
    // without a line end is finished: the listener sees the end of input instead of a newline.
    if (endSending) ::shutdown(fd, SHUT_WR);
    std::string answer;
    // The 5 s start anew with each piece that arrives. A closed connection (0) and a reset one
    // (negative) both end the loop, so a listener that drops the connection unanswered gives an
    // empty string.
    for (;;) {
        pollfd watch{fd, POLLIN, 0};
        if (::poll(&watch, 1, 5000) <= 0) break;
        char buffer[64];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return answer;
}

// A private folder, as XDG_RUNTIME_DIR is; the socket's folder goes inside.
class CommandSocketTest : public ::testing::Test {
protected:
    // mkdir's mode is cut by the umask, so chmod sets exactly 0700 afterwards. m_temp is a member
    // and therefore already there when this body runs.
    CommandSocketTest() {
        ::mkdir(Runtime().c_str(), 0700);
        ::chmod(Runtime().c_str(), 0700);
    }

    std::filesystem::path Runtime() const { return m_temp / "run"; }
    std::filesystem::path Folder() const { return Runtime() / kCommandFolderName; }
    std::filesystem::path Socket() const { return Folder() / kCommandSocketName; }
    // The sender's way to the folder: worked out from the runtime folder by CommandFolderFor,
    // while Listen() passes Folder() directly. A command arrives only if both lead to the same
    // place, here run/tapwell inside m_temp.
    CommandFolder Place() const { return CommandFolderFor(Runtime().c_str()); }

    // A listener that notes every line and takes "stop", "pause" and "capture".
    std::unique_ptr<CommandListener> Listen(std::string& problem) {
        // What the handler returns decides the answer: true is sent back as "ok", false as
        // "unknown". It holds `this`, so a listener must go before the fixture does; the tests
        // keep theirs in local variables.
        return CommandListener::Open(
            Folder(),
            [this](std::string_view line) {
                // The line is copied into a string of its own, so the note does not depend on how
                // long the viewed bytes live. It is noted before it is judged, so unknown lines
                // appear in `heard` too.
                heard.emplace_back(line);
                return line == "stop" || line == "pause" || line == "capture";
            },
            problem);
    }
    // For tests that need a listener. A failed EXPECT does not end the test, so callers still
    // assert the pointer before they use it.
    std::unique_ptr<CommandListener> Listen() {
        std::string problem;
        std::unique_ptr<CommandListener> listener = Listen(problem);
        EXPECT_TRUE(listener) << problem;
        EXPECT_EQ(problem, "");
        return listener;
    }

    // Runs `client` on a thread of its own while the listener is serviced as
    // the event loop services it: only when its descriptor is readable.
    static void WhileServiced(CommandListener& listener, const std::function<void()>& client) {
        // Set as the client's last act, and atomic because the loop below reads it while the
        // thread runs. Service, and with it the handler that fills `heard`, runs on the test's own
        // thread; only the client is elsewhere.
        std::atomic<bool> done = false;
        std::thread thread([&] {
            client();
            done = true;
        });
        const auto end = std::chrono::steady_clock::now() + 10s;
        // The poll waits at most 10 ms, so the end of the client is noticed soon even when nothing
        // arrives. After 10 s servicing stops, and a client still waiting has to run into its own
        // time-out.
        while (!done && std::chrono::steady_clock::now() < end) {
            pollfd watch{listener.Fd(), POLLIN, 0};
            if (::poll(&watch, 1, 10) > 0) listener.Service();
        }
        // After the join, results the client wrote into the caller's variables can be read without
        // a lock.
        thread.join();
    }

    test::TempFolder m_temp;
    // Grows over the whole test, so a test with several steps clears it before it compares again.
    std::vector<std::string> heard;
};

// One connection: the bytes sent, whether the sending half is closed after them, the complete list
// of lines the handler must get, and the answer. An empty answer means the connection ended
// without one.
struct LineCase {
    const char* what;
    std::string sent;
    bool endSending;
    std::vector<std::string> heard;
    std::string answer;
};

// One listener serves the whole table, one connection after another, so a case that left something
// behind would disturb the next.
TEST_F(CommandSocketTest, ALineReachesTheListenerAndIsAnsweredLongerOnesAreDroppedUnread) {
    // The limit counts the line without its line end: kMaxLine letters and "\n" still reach the
    // handler, one letter more and neither handler nor answer follows.
    const std::string longest(CommandListener::kMaxLine, 'a');
    // clang-format off
    const LineCase cases[] = {
        {"a command", "stop\n", false, {"stop"}, "ok\n"},
        {"one without its line end, then the end", "pause", true, {"pause"}, "ok\n"},
        {"an unknown line", "reboot\n", false, {"reboot"}, "unknown\n"},
        {"a line end from elsewhere is part of the line", "stop\r\n", false, {"stop\r"}, "unknown\n"},
        {"only the first line counts", "capture\nstop\n", false, {"capture"}, "ok\n"},
        {"the longest line", longest + "\n", false, {longest}, "unknown\n"},
        {"one byte longer", longest + "a\n", false, {}, ""},
        {"far longer", std::string(1 << 20, 's'), false, {}, ""},
        {"nothing, then the end", "", true, {}, ""},
    };
    // clang-format on
    std::unique_ptr<CommandListener> listener = Listen();
    ASSERT_TRUE(listener);
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        std::string answer;
        // Exchange returns when the listener closes the connection, so the line has been dealt
        // with by the time the lists are compared. The far longer case sends 1048576 bytes without
        // a line end, and the listener must let go of it without waiting for one.
        WhileServiced(*listener, [&] { answer = Exchange(Socket(), c.sent, c.endSending); });
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(answer, c.answer);
        // Answered or dropped, no connection may stay on the list, where it would use up one of
        // the kMaxPending places.
        EXPECT_EQ(listener->Pending(), 0u);
    }
}

TEST_F(CommandSocketTest, TheSenderHearsWhetherTheRunningProgramTookTheCommand) {
    std::unique_ptr<CommandListener> listener = Listen();
    ASSERT_TRUE(listener);
    CommandSent taken, unknown;
    // Both commands go out from one thread, the second after the first has returned, so their
    // order in `heard` is fixed.
    WhileServiced(*listener, [&] {
        taken = SendCommand(Place(), "capture", 5s);
        unknown = SendCommand(Place(), "rewind", 5s);
    });
    EXPECT_EQ(heard, (std::vector<std::string>{"capture", "rewind"}));
    EXPECT_EQ(taken.status, kCommandTaken);
    EXPECT_EQ(taken.message, "");
    EXPECT_EQ(unknown.status, kCommandNotTaken);
    // The command is passed as the bare word; the dashes appear only in the message.
    EXPECT_EQ(unknown.message, "The running Tapwell does not know --rewind (another version?).");
}

TEST_F(CommandSocketTest, TheFolderIsTheUsersAloneAndSoIsTheSocket) {
    std::unique_ptr<CommandListener> listener = Listen();
    ASSERT_TRUE(listener);
    struct stat folder {
    }, socket{};
    // lstat looks at the entry itself, so a symbolic link in either place would fail the type
    // checks below instead of passing for its target.
    ASSERT_EQ(::lstat(Folder().c_str(), &folder), 0);
    ASSERT_EQ(::lstat(Socket().c_str(), &socket), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    // The mask 07777 drops the file type but keeps the set-id and sticky bits, so those must be
    // clear as well.
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_mode & 07777, 0600u);
    EXPECT_EQ(socket.st_uid, ::geteuid());
    EXPECT_EQ(listener->SocketPath(), Socket());
    // It goes with the program.
    listener.reset();
    // symlink_status does not follow links, so even a dangling link left at the path would count
    // as still there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Socket())));
}

TEST_F(CommandSocketTest, ASocketThatNobodyAnswersAnyMoreIsReplaced) {
    // What a killed program leaves: the socket's file, nothing listening.
    ::mkdir(Folder().c_str(), 0700);
    {
        // bind creates the file and close does not remove it, which leaves a socket at the path
        // that refuses connections.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, Socket().c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::listen(fd, 1);
        ::close(fd);
    }
    ASSERT_TRUE(std::filesystem::is_socket(Socket()));
    // Before a new program listens the sender says nobody runs.
    const CommandSent before = SendCommand(Place(), "stop", 5s);
    // Called directly, without WhileServiced: there is no listener to service, and the sender has
    // to find that out by itself.
    EXPECT_EQ(before.status, kCommandNotTaken);
    EXPECT_EQ(before.message,
              "No Tapwell of yours is running that hears --stop (nothing answers at " + Socket().string() + ").");

    std::unique_ptr<CommandListener> listener = Listen();
    ASSERT_TRUE(listener);
    CommandSent sent;
    WhileServiced(*listener, [&] { sent = SendCommand(Place(), "stop", 5s); });
    EXPECT_EQ(sent.status, kCommandTaken) << sent.message;
    EXPECT_EQ(heard, std::vector<std::string>{"stop"});
}

TEST_F(CommandSocketTest, ARunningProgramsSocketIsNotTakenTheCommandsStayWithIt) {
    std::unique_ptr<CommandListener> first = Listen();
    ASSERT_TRUE(first);
    std::string problem;
    // Nobody services the first listener during this call, so the second must recognise a live
    // socket without getting an answer from it.
    std::unique_ptr<CommandListener> second = Listen(problem);
    EXPECT_FALSE(second);
    EXPECT_EQ(problem, "Another Tapwell is running and hears --stop, --pause and --capture (at " + Socket().string() +
                           "); this one does not.");
    CommandSent sent;
    WhileServiced(*first, [&] { sent = SendCommand(Place(), "pause", 5s); });
    EXPECT_EQ(sent.status, kCommandTaken) << sent.message;
    // Exactly one line: the second program's attempt to open the place left nothing for the
    // handler to hear.
    EXPECT_EQ(heard, std::vector<std::string>{"pause"});

    // A program whose socket was replaced since leaves the new one alone as it ends.
    std::filesystem::remove(Socket());
    std::unique_ptr<CommandListener> third = Listen();
    ASSERT_TRUE(third);
    // The first listener's path now names the third's socket, so clean-up that went by the path
    // alone would delete it.
    first.reset();
    ASSERT_TRUE(std::filesystem::is_socket(Socket()));
    heard.clear();
    WhileServiced(*third, [&] { sent = SendCommand(Place(), "stop", 5s); });
    EXPECT_EQ(sent.status, kCommandTaken) << sent.message;
    EXPECT_EQ(heard, std::vector<std::string>{"stop"});
}

TEST_F(CommandSocketTest, OfProgramsThatStartAtOnceOverAStaleSocketOneListens) {
    ::mkdir(Folder().c_str(), 0700);
    // A race shows itself only now and then, hence 20 rounds. The delicate moment is when one
    // start takes the socket for stale just as another has put a fresh one there.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // A socket nobody answers, as a killed program leaves it.
        {
            // Bound but never listening, which is enough for a connection to be refused.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, Socket().c_str(), sizeof address.sun_path - 1);
            ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
        }
        // Both vectors have their full size before the threads start, so each thread writes only
        // its own element and nothing is moved meanwhile.
        std::vector<std::unique_ptr<CommandListener>> listeners(6);
        std::vector<std::string> problems(listeners.size());
        std::vector<std::thread> starts;
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            // `i` is captured by value because the loop changes it while the threads already run.
            starts.emplace_back([&, i] {
                listeners[i] = CommandListener::Open(
                    Folder(), [](std::string_view) { return true; }, problems[i]);
            });
        }
        for (std::thread& start : starts) start.join();
        std::size_t listening = 0;
        CommandListener* winner = nullptr;
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            if (!listeners[i]) {
                // rfind from position 0 asks whether the text starts with these words; the path
                // that follows is not compared.
                EXPECT_EQ(problems[i].rfind("Another Tapwell is running", 0), 0u) << problems[i];
                continue;
            }
            ++listening;
            winner = listeners[i].get();
        }
        ASSERT_EQ(listening, 1u);
        CommandSent sent;
        // An answer shows that the file at the path belongs to the winner, and not to a start that
        // gave up after replacing it.
        WhileServiced(*winner, [&] { sent = SendCommand(Place(), "stop", 5s); });
        EXPECT_EQ(sent.status, kCommandTaken) << sent.message;
        // Its end leaves the stale socket of the next round to be made anew.
        listeners.clear();
        // Asserted, because bind in the next round would fail on a path that still exists.
        ASSERT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Socket())));
    }
}

TEST_F(CommandSocketTest, ConnectionsThatSendNothingHoldUpNeitherTheLoopNorOtherCommands) {
    std::unique_ptr<CommandListener> listener = Listen();
    ASSERT_TRUE(listener);
    std::vector<int> idle;
    // Four connections more than the list holds, so the first four have to make room.
    for (std::size_t i = 0; i < CommandListener::kMaxPending + 4; ++i) {
        const int fd = Connect(Socket());
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
        // Each is taken in as the loop would, and Service returns with nothing to read.
        listener->Service();
    }
    EXPECT_EQ(listener->Pending(), CommandListener::kMaxPending);
    // The oldest were let go: their other end sees the connection end.
    char byte = 0;
    // 0 means the other end has closed. MSG_DONTWAIT makes a connection that is still open return
    // -1 instead of blocking the test.
    EXPECT_EQ(::recv(idle.front(), &byte, 1, MSG_DONTWAIT), 0);
    CommandSent sent;
    // The command arrives as one more connection on a full list and still has to be taken in.
    WhileServiced(*listener, [&] { sent = SendCommand(Place(), "stop", 5s); });
    EXPECT_EQ(sent.status, kCommandTaken) << sent.message;
    EXPECT_EQ(heard, std::vector<std::string>{"stop"});
    // Our ends stay open even where the listener has let go of its own, so all of them are closed
    // here.
    for (const int fd : idle) ::close(fd);
}

// `make` builds the place at the given path; `problem` is the reason that both the listener's and
// the sender's message must give in brackets.
struct PlaceCase {
    const char* what;
    std::function<void(const std::filesystem::path& folder)> make;
    std::string problem;  // a regular expression
};

TEST_F(CommandSocketTest, APlaceThatIsNotSafeIsRefusedByBothEnds) {
    namespace fs = std::filesystem;
    // The mode is captured by value, as the returned function runs after this call has ended. The
    // chmod in it sets bits the umask would have held back, such as those of 01777.
    const auto folderWithMode = [](mode_t mode) {
        return [mode](const fs::path& folder) {
            ::mkdir(folder.c_str(), 0700);
            ::chmod(folder.c_str(), mode);
        };
    };
    // clang-format off
    const PlaceCase cases[] = {
        {"a folder its group may read", folderWithMode(0750), "its group or other users may use it"},
        {"a folder others may enter", folderWithMode(0701), "its group or other users may use it"},
        {"a folder anybody may write", folderWithMode(01777), "its group or other users may use it"},
        {"another user's folder", [](const fs::path& folder) {
             ::mkdir(folder.c_str(), 0700);
             // GTEST_SKIP returns only from this lambda, so the loop below asks IsSkipped() itself
             // and ends the test.
             if (::chown(folder.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "not root: no folder of another user";
         }, "it belongs to another user"},
        {"a link to a private folder", [](const fs::path& folder) {
             // The target is a private folder of the same user with mode 0700, so the link alone
             // can be the reason for the refusal.
             const fs::path real = folder.parent_path() / "elsewhere";
             ::mkdir(real.c_str(), 0700);
             fs::create_directory_symlink(real, folder);
         }, "it is a symbolic link"},
        {"a file", [](const fs::path& folder) { std::ofstream(folder) << "x"; }, "it is no folder"},
    };
    // clang-format on
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Folder());
        c.make(Folder());
        if (HasFatalFailure() || IsSkipped()) return;
        std::string problem;
        EXPECT_FALSE(Listen(problem));
        // regex_match has to cover the whole message, so extra text before or after it fails too.
        EXPECT_TRUE(std::regex_match(problem, std::regex("The folder .* is not safe for the socket of --stop, "
                                                         "--pause and --capture \\(" +
                                                         c.problem + "\\): this Tapwell does not hear them\\.")))
            << problem;
        const CommandSent sent = SendCommand(Place(), "stop", 5s);
        EXPECT_EQ(sent.status, kCommandNotTaken);
        EXPECT_TRUE(std::regex_match(sent.message, std::regex("The folder .* is not safe for Tapwell's socket \\(" +
                                                              c.problem + "\\): --stop was not sent\\.")))
            << sent.message;
        // Removes a folder only when it is empty and throws otherwise, so a refused listener that
        // had left a socket inside would fail the test. Of a link, only the link goes.
        fs::remove(Folder());
    }
}

TEST_F(CommandSocketTest, SomethingElseAtTheSocketsPathIsLeftAlone) {
    ::mkdir(Folder().c_str(), 0700);
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder" : "a file");
        if (folder) {
            std::filesystem::create_directory(Socket());
        } else {
            std::ofstream(Socket()) << "keep me";
        }
        std::string problem;
        EXPECT_FALSE(Listen(problem));
        EXPECT_EQ(problem, "Something other than Tapwell's socket is at " + Socket().string() +
                               ": this Tapwell does not hear --stop, --pause and --capture.");
        // The file must still have its content; for the folder it is enough that it is still one.
        EXPECT_TRUE(folder ? std::filesystem::is_directory(Socket()) : m_temp.Read("run/tapwell/control") == "keep me");
        std::filesystem::remove(Socket());
    }
}

// `place` is given as the sender gets it: either a folder to try, or a problem found earlier,
// while working out the folder, that the message has to explain.
struct NobodyCase {
    const char* what;
    CommandFolder place;
    std::string message;  // a regular expression
};

TEST_F(CommandSocketTest, WithNobodyListeningTheSenderSaysWhyAndFails) {
    const std::string noFolder = (Runtime() / "none").string();
    // clang-format off
    const NobodyCase cases[] = {
        {"no XDG_RUNTIME_DIR", CommandFolderFor(nullptr),
         "XDG_RUNTIME_DIR is not set, so there is no private folder where --stop, --pause and --capture meet the "
         "running Tapwell .*\\. Nothing was sent\\."},
        {"an empty one", CommandFolderFor(""), "XDG_RUNTIME_DIR is not set, .*"},
        {"a relative one", CommandFolderFor("run/user"),
         "XDG_RUNTIME_DIR \\(run/user\\) is not an absolute path, .* Nothing was sent\\."},
        {"no folder yet", CommandFolder{Runtime() / "none", ""},
         "No Tapwell of yours is running that hears --stop \\(nothing answers at " + noFolder + "/control\\)\\."},
        {"an empty folder", Place(),
         "No Tapwell of yours is running that hears --stop \\(nothing answers at .*/run/tapwell/control\\)\\."},
    };
    // clang-format on
    ::mkdir(Folder().c_str(), 0700);
    for (const NobodyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // No listener exists in this test, so each call has to come back by itself.
        const CommandSent sent = SendCommand(c.place, "stop", 5s);
        EXPECT_EQ(sent.status, kCommandNotTaken);
        EXPECT_TRUE(std::regex_match(sent.message, std::regex(c.message))) << sent.message;
    }
    // The counterpart to the refused values: an absolute path gets "tapwell" appended and no
    // problem text.
    EXPECT_EQ(CommandFolderFor("/run/user/1000").folder, std::filesystem::path("/run/user/1000/tapwell"));
    EXPECT_EQ(CommandFolderFor("/run/user/1000").problem, "");
}

TEST(CommandSocket, OnlyTheProgramsOwnUserMayCommandIt) {
    struct UserCase {
        uid_t peer, own;
        bool may;
    };
    // The two ids must be equal, and root is no exception on either side: 0 may not command 1000,
    // nor 1000 command 0.
    const UserCase cases[] = {
        {1000, 1000, true}, {0, 0, true}, {1001, 1000, false}, {0, 1000, false}, {1000, 0, false}, {65534, 0, false},
    };
    for (const UserCase& c : cases) {
        EXPECT_EQ(PeerMayCommand(c.peer, c.own), c.may) << c.peer << " to " << c.own;
    }
}

TEST_F(CommandSocketTest, AnotherUsersProcessIsNotHeardEvenWhereItCanReachTheSocket) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // Opened while the folder is still private, because a folder that others may enter is refused
    // at opening.
    std::unique_ptr<CommandListener> listener = Listen();
    ASSERT_TRUE(listener);
    // Opened up by hand, as no Tapwell does, so that only the check of the
    // peer stands between another user and the program.
    for (const std::filesystem::path& path : {m_temp.Path(), Runtime(), Folder()}) ::chmod(path.c_str(), 0711);
    ::chmod(Socket().c_str(), 0666);
    struct UserCase {
        const char* what;
        bool otherUser;
        std::vector<std::string> heard;
    };
    // The second case is the control: over the same opened-up path the own user's line arrives, so
    // the silence in the first comes from the check of the peer.
    const UserCase cases[] = {{"another user", true, {}}, {"the same user", false, {"stop"}}};
    for (const UserCase& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        // Connecting and sending need no servicing, since the kernel queues both for the listener;
        // this can therefore run on the test's thread. It does not wait for an answer.
        const auto send = [this] {
            const int fd = Connect(Socket());
            if (fd < 0) return std::string("no connection: ") + std::strerror(errno);
            const bool sent = ::send(fd, "stop\n", 5, MSG_NOSIGNAL) == 5;
            ::close(fd);
            return std::string(sent ? "sent" : "not sent");
        };
        // The other user must get as far as "sent" too; had the file modes stopped the connection,
        // an empty `heard` would prove nothing about the check.
        EXPECT_EQ(c.otherUser ? test::AsUnprivilegedUser(send) : send(), "sent");
        // What reached the socket is handled as the loop would handle it.
        for (int turn = 0; turn < 20 && listener->Pending() + heard.size() == 0; ++turn) {
            pollfd watch{listener->Fd(), POLLIN, 0};
            ::poll(&watch, 1, 50);
            // Called even when the poll timed out. For a refused peer both counts can stay 0, and
            // the loop then ends after 20 turns of up to 50 ms, about 1 s.
            listener->Service();
        }
        // The loop stops as soon as a connection is pending, when its line may still be unread;
        // this further turn lets it be read.
        listener->Service();
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(listener->Pending(), 0u);
    }
}

}  // namespace
}  // namespace tapwell
