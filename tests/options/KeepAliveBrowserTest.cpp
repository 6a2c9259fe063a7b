// The keep-alive pages in a real browser: headless Chromium opens the page the
// program hands to the shell and follows the refresh lines. Chromium is
// driven through the DevTools protocol on a pipe (--remote-debugging-pipe:
// commands on its fd 3, answers and events on its fd 4, each message ending
// in a NUL), with virtual time, so the 50-second refreshes take no real time.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fake/Printers.h"
#include "helpers/TempFolder.h"
#include "options/KeepAlive.h"
#include "platform/fake/RecordingShell.h"
#include "platform/fake/ScriptedDialogs.h"

extern char** environ;

namespace tapwell {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kChromium = "/usr/bin/chromium";

// The text of a string field of a JSON message: the first "key":"..." in it.
std::optional<std::string> StringField(const std::string& json, const std::string& key) {
    const std::string pattern = "\"" + key + "\":\"";
    size_t at = json.find(pattern);
    if (at == std::string::npos) return std::nullopt;
    std::string value;
    for (size_t i = at + pattern.size(); i < json.size(); ++i) {
        if (json[i] == '\\' && i + 1 < json.size()) {
            value += json[++i];
        } else if (json[i] == '"') {
            return value;
        } else {
            value += json[i];
        }
    }
    return std::nullopt;
}

std::optional<std::string> NumberField(const std::string& json, const std::string& key) {
    const std::string pattern = "\"" + key + "\":";
    size_t at = json.find(pattern);
    if (at == std::string::npos) return std::nullopt;
    size_t begin = at + pattern.size();
    size_t end = json.find_first_not_of("0123456789.-", begin);
    return json.substr(begin, end - begin);
}

// Headless Chromium with a fresh profile, spoken to over the DevTools pipe.
class HeadlessChromium {
public:
    explicit HeadlessChromium(const std::filesystem::path& profile) {
        int commands[2], replies[2];
        if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(replies, O_CLOEXEC) != 0) return;
        // Kept clear of 3 and 4, which the child's file actions fill.
        int childIn = fcntl(commands[0], F_DUPFD_CLOEXEC, 10);
        int childOut = fcntl(replies[1], F_DUPFD_CLOEXEC, 10);
        close(commands[0]);
        close(replies[1]);
        m_toBrowser = commands[1];
        m_fromBrowser = replies[0];

        std::vector<std::string> args{kChromium,
                                      "--headless",
                                      "--no-sandbox",
                                      "--disable-gpu",
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--user-data-dir=" + profile.string(),
                                      "--remote-debugging-pipe",
                                      "about:blank"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, childIn, 3);
        posix_spawn_file_actions_adddup2(&actions, childOut, 4);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Its own process group, so that every process it starts ends with it.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        if (posix_spawn(&m_pid, kChromium, &actions, &attributes, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(childIn);
        close(childOut);
    }

    ~HeadlessChromium() {
        if (m_toBrowser >= 0) close(m_toBrowser);
        if (m_fromBrowser >= 0) close(m_fromBrowser);
        if (m_pid > 0) {
            kill(-m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool Started() const { return m_pid > 0; }

    // Sends a command and returns its answer; events that arrive meanwhile are kept.
    std::optional<std::string> Call(const std::string& method, const std::string& params,
                                    const std::string& session = {}) {
        const int id = ++m_lastId;
        std::string message = "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method + "\",\"params\":" + params;
        if (!session.empty()) message += ",\"sessionId\":\"" + session + "\"";
        message += "}";
        message.push_back('\0');
        if (write(m_toBrowser, message.data(), message.size()) != static_cast<ssize_t>(message.size())) {
            return std::nullopt;
        }
        const std::string answer = "{\"id\":" + std::to_string(id) + ",";
        while (std::optional<std::string> next = Next()) {
            if (next->starts_with(answer)) return next;
            events.push_back(*next);
        }
        return std::nullopt;
    }

    // The next message, or nothing once the deadline has passed or the pipe closed.
    std::optional<std::string> Next() {
        for (;;) {
            size_t end = m_buffer.find('\0');
            if (end != std::string::npos) {
                std::string message = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return message;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
            if (left <= 0) return std::nullopt;
            pollfd wait{m_fromBrowser, POLLIN, 0};
            if (poll(&wait, 1, static_cast<int>(left)) <= 0) return std::nullopt;
            char chunk[65536];
            ssize_t got = read(m_fromBrowser, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            m_buffer.append(chunk, static_cast<size_t>(got));
        }
    }

    std::vector<std::string> events;

private:
    pid_t m_pid = -1;
    int m_toBrowser = -1;
    int m_fromBrowser = -1;
    int m_lastId = 0;
    std::string m_buffer;
    Clock::time_point m_deadline = Clock::now() + std::chrono::seconds(45);
};

// What the browser did after opening `url`: each page it showed and each
// refresh it scheduled, until `pages` pages were shown.
struct BrowserRecord {
    std::vector<std::string> shown;      // frame URLs; an error page shows as "error <unreachable URL>"
    std::vector<std::string> scheduled;  // "<reason> <delay> <url>"
};

BrowserRecord Follow(const std::string& url, size_t pages) {
    BrowserRecord record;
    test::TempFolder profile;
    HeadlessChromium browser(profile.Path());
    if (!browser.Started()) {
        ADD_FAILURE() << "chromium did not start";
        return record;
    }
    std::optional<std::string> target = browser.Call("Target.createTarget", R"({"url":"about:blank"})");
    std::optional<std::string> targetId = target ? StringField(*target, "targetId") : std::nullopt;
    if (!targetId) {
        ADD_FAILURE() << "no page target: " << target.value_or("(no answer)");
        return record;
    }
    std::optional<std::string> attached =
        browser.Call("Target.attachToTarget", R"({"targetId":")" + *targetId + R"(","flatten":true})");
    std::optional<std::string> session = attached ? StringField(*attached, "sessionId") : std::nullopt;
    if (!session) {
        ADD_FAILURE() << "could not attach: " << attached.value_or("(no answer)");
        return record;
    }
    browser.Call("Page.enable", "{}", *session);
    // Virtual time stands still while the page loads and then runs ahead as
    // fast as the page's timers allow; it waits for file loads to finish.
    browser.Call("Emulation.setVirtualTimePolicy", R"({"policy":"pause"})", *session);
    browser.Call("Page.navigate", R"({"url":")" + url + R"("})", *session);
    browser.Call("Emulation.setVirtualTimePolicy", R"({"policy":"pauseIfNetworkFetchesPending","budget":600000})",
                 *session);

    std::vector<std::string> messages = browser.events;
    for (size_t seen = 0; record.shown.size() < pages;) {
        if (seen == messages.size()) {
            std::optional<std::string> next = browser.Next();
            if (!next) break;
            messages.push_back(*next);
        }
        const std::string& m = messages[seen++];
        if (StringField(m, "method") == "Page.frameNavigated") {
            std::optional<std::string> unreachable = StringField(m, "unreachableUrl");
            record.shown.push_back(unreachable ? "error " + *unreachable : StringField(m, "url").value_or("?"));
        } else if (StringField(m, "method") == "Page.frameScheduledNavigation") {
            record.scheduled.push_back(StringField(m, "reason").value_or("?") + " " +
                                       NumberField(m, "delay").value_or("?") + " " +
                                       StringField(m, "url").value_or("?"));
        }
    }
    return record;
}

std::string FileUrl(const std::filesystem::path& path) { return "file://" + path.string(); }

class KeepAliveBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kChromium)) GTEST_SKIP() << kChromium << " is not installed";
    }
    test::TempFolder folder;
};

TEST_F(KeepAliveBrowserTest, TheOpenedPageRefreshesIntoTheOtherAndBack) {
    ScriptedDialogs dialogs;
    RecordingShell shell;
    KeepAlive keepAlive(dialogs, shell, folder.Path(), nullptr, nullptr);
    ASSERT_TRUE(keepAlive.KA_Click());
    ASSERT_EQ(shell.Requests().size(), 1u);

    const std::string first = FileUrl(folder / "temp1.html");
    const std::string second = FileUrl(folder / "temp2.html");
    BrowserRecord record = Follow(FileUrl(shell.Requests()[0].target), 4);
    EXPECT_EQ(record.shown, (std::vector<std::string>{first, second, first, second}));
    ASSERT_GE(record.scheduled.size(), 3u);
    EXPECT_EQ(record.scheduled[0], "metaTagRefresh 50 " + second);
    EXPECT_EQ(record.scheduled[1], "metaTagRefresh 50 " + first);
    EXPECT_EQ(record.scheduled[2], "metaTagRefresh 50 " + second);
}

// The same page text under the capitalised names: on a file system that tells
// case apart the refresh finds no "temp2.html". This is why the pages are
// written in lower case, and it shows the check above can fail.
TEST_F(KeepAliveBrowserTest, CapitalisedFileNamesBreakTheCycleOnThisFileSystem) {
    folder.Write("Temp1.html", KeepAlive::PageText(1));
    folder.Write("Temp2.html", KeepAlive::PageText(2));
    if (std::filesystem::exists(folder / "temp2.html")) GTEST_SKIP() << "the file system ignores case";
    BrowserRecord record = Follow(FileUrl(folder / "Temp1.html"), 2);
    EXPECT_EQ(record.shown,
              (std::vector<std::string>{FileUrl(folder / "Temp1.html"), "error " + FileUrl(folder / "temp2.html")}));
}

}  // namespace
}  // namespace tapwell

#endif
