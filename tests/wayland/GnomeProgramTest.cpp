// Tapwell on a headless mutter of the test's own, through mutter's
// remote-desktop API (no portal runs on the test's bus): GNOME lets no
// program hear Escape, F6 or F12, so tapwell --stop, --pause and --capture
// (bound to the desktop's shortcuts) are the route, and they must act on
// the player and on the window program there. The window program, a native
// Wayland window itself, plays an auto-started table into a full-screen
// native target and saves when ended; a capture takes the place where the
// user's pointer is, as the screen cast's cursor metadata tells it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "MutterSession.h"
#include "SwaySession.h"
#include "helpers/TempFolder.h"
#include "platform/portal/CursorStream.h"
#include "platform/portal/MutterRemoteDesktop.h"
#include "platform/portal/PortalInputOps.h"
#include "settings/ProfileFile.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::MutterSession;
using test::WaylandTarget;

// One step: a minute's wait, then a left click at (600, 300).
const std::string kMinuteThenClick =
    "[StepCount]\r\n#=1\r\n"
    "[Clicks]\r\nTotal#=0\r\n"
    "[X]\r\n0=600\r\n[Y]\r\n0=300\r\n"
    "[MIN]\r\n0=0\r\n[SEC]\r\n0=60\r\n"
    "[#]\r\n0=1\r\n[L]\r\n0=0\r\n"
    "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n";

std::vector<std::string> ButtonLines(const WaylandTarget& target) {
    return target.WaitForLines(0, test::IsButtonLine, 0s);
}

class GnomeProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session.Ready()) << m_session.Problem();
        m_target =
            std::make_unique<WaylandTarget>(m_session.ClientEnvironment(), MutterSession::DroppedVariables(),
                                            std::vector<std::string>{"--fullscreen", "--motion", "--size",
                                                                     std::to_string(MutterSession::kWidth) + "x" +
                                                                         std::to_string(MutterSession::kHeight)});
        ASSERT_TRUE(m_target->Ready()) << "the Wayland target did not start";
        // The user's hand: a remote-desktop session of the test's own.
        std::string problem;
        std::unique_ptr<MutterRemoteDesktop> remote =
            MutterRemoteDesktop::Start(m_session.BusAddress(), problem, m_session.PipeWireSocket());
        ASSERT_NE(remote, nullptr) << problem;
        m_user = std::make_unique<PortalInputOps>(std::move(remote), m_session.Display());
        ASSERT_TRUE(m_user->WarmUp());
        AwaitWindowInPlace();
    }

    // mutter animates the window into place after it shows: the user's
    // pointer moves until the target sees it at its screen place.
    void AwaitWindowInPlace() {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (int probe = 0;; ++probe) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the target's window did not settle";
            ASSERT_TRUE(m_user->SetCursorPos(200 + probe % 2, 150));
            const std::string expected = "Motion x=" + std::to_string(200 + probe % 2) + " y=150";
            if (!m_target
                     ->WaitForLines(
                         1, [&](const std::string& l) { return l == expected; }, 100ms)
                     .empty())
                break;
        }
    }

    test::ChildOptions ProgramOptions() const {
        test::ChildOptions options;
        options.noInput = true;  // no terminal: F6, and so --pause, holds the player's pause
        options.dropVariablePrefixes = MutterSession::DroppedVariables();
        options.dropVariablePrefixes.push_back("XDG_CURRENT_DESKTOP=");
        options.environment = m_session.ClientEnvironment();
        options.environment.push_back("TMPDIR=" + m_home.Path().string());
        options.environment.push_back("TAPWELL_HOME=" + m_home.Path().string());
        options.environment.push_back("XDG_CURRENT_DESKTOP=GNOME");
        return options;
    }

    // tapwell --stop, --pause or --capture as a desktop's shortcut runs it: its exit status.
    int Send(const std::string& command) const {
        test::ChildOptions options = ProgramOptions();
        options.quiet = true;
        test::ChildProcess sender({TAPWELL_PROGRAM, "--" + command}, options);
        if (!sender.Started()) return -1;
        const test::ChildOutcome outcome = sender.RunToEnd(10s);
        return outcome.hung ? -1 : outcome.status;
    }

    // Once the program listens: its socket is there.
    bool AwaitListening() const {
        const std::filesystem::path socket = std::filesystem::path(m_session.Runtime()) / "tapwell" / "control";
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!std::filesystem::exists(std::filesystem::symlink_status(socket))) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    std::unique_ptr<test::ChildProcess> StartPlayer(const std::string& settings) {
        m_home.Write("Settings.ini", settings);
        test::ChildOptions options = ProgramOptions();
        options.captureOutput = true;
        options.errorFile = m_home / "stderr.txt";
        return std::make_unique<test::ChildProcess>(
            std::vector<std::string>{TAPWELL_PROGRAM, "--play", "--settings", (m_home / "Settings.ini").string()},
            options);
    }

    std::unique_ptr<test::ChildProcess> StartWindowProgram(const std::string& settings) {
        m_home.Write("Settings.ini", settings);
        test::ChildOptions options = ProgramOptions();
        options.quiet = true;
        return std::make_unique<test::ChildProcess>(std::vector<std::string>{TAPWELL_PROGRAM}, options);
    }

    MutterSession m_session;
    std::unique_ptr<WaylandTarget> m_target;
    std::unique_ptr<PortalInputOps> m_user;
    test::TempFolder m_home;
};

TEST_F(GnomeProgramTest, StopEndsThePlayersMinuteLongWaitAsEscapeDoes) {
    std::unique_ptr<test::ChildProcess> player = StartPlayer(kMinuteThenClick);
    ASSERT_TRUE(player->Started());
    std::string first;
    ASSERT_TRUE(player->ReadLine(first, 20s));
    // The first line says that the keys are not heard, and what to bind instead.
    EXPECT_NE(first.find("Escape, F6 and F12 are not heard (bind tapwell --stop, --pause and --capture to the "
                         "desktop's shortcuts)"),
              std::string::npos)
        << first;
    ASSERT_TRUE(AwaitListening());
    EXPECT_EQ(Send("stop"), 0);
    const test::ChildOutcome outcome = player->RunToEnd(10s);
    EXPECT_FALSE(outcome.hung) << "the stop did not end the wait";
    EXPECT_EQ(outcome.status, 130);
    EXPECT_TRUE(std::regex_match(outcome.output, std::regex(R"(0 actions, 0 clicks, total \d+\.\d{3} s\n)")))
        << outcome.output;
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ButtonLines(*m_target), std::vector<std::string>{});
    // With the player gone nobody hears a command: status 1.
    EXPECT_EQ(Send("stop"), 1);
}

TEST_F(GnomeProgramTest, PauseHoldsThePlayerUntilTheNextPause) {
    // 0.2 s and a click; 2 s and a click.
    std::unique_ptr<test::ChildProcess> player = StartPlayer(
        "[StepCount]\r\n#=2\r\n[Clicks]\r\nTotal#=0\r\n"
        "[X]\r\n0=600\r\n1=800\r\n[Y]\r\n0=300\r\n1=500\r\n"
        "[MIN]\r\n0=0\r\n1=0\r\n[SEC]\r\n0=0.2\r\n1=2\r\n"
        "[#]\r\n0=1\r\n1=1\r\n[L]\r\n0=0\r\n1=0\r\n"
        "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n");
    ASSERT_TRUE(player->Started());
    std::string line;
    do {
        ASSERT_TRUE(player->ReadLine(line, 20s));
    } while (line.rfind("step 1 ", 0) != 0);
    ASSERT_EQ(Send("pause"), 0);
    // Long past the second step's time, and nothing more came.
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(ButtonLines(*m_target),
              (std::vector<std::string>{"ButtonPress button=1 x=600 y=300", "ButtonRelease button=1 x=600 y=300"}))
        << "the run went on while paused";
    ASSERT_EQ(Send("pause"), 0);
    const test::ChildOutcome outcome = player->RunToEnd(10s);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(m_target->WaitForLines(4, test::IsButtonLine, 5s),
              (std::vector<std::string>{"ButtonPress button=1 x=600 y=300", "ButtonRelease button=1 x=600 y=300",
                                        "ButtonPress button=1 x=800 y=500", "ButtonRelease button=1 x=800 y=500"}));
    EXPECT_TRUE(std::regex_search(outcome.output, std::regex(R"(step 2  planned .* paused \d+\.\d{3} s  \(800,500\))")))
        << outcome.output;
}

// The window program as the user starts it on GNOME: its own window is a
// native Wayland one, the auto-started table reaches the target exactly
// (what the keyboard map lacks is reported, not typed), and SIGTERM saves.
TEST_F(GnomeProgramTest, AnAutoStartedTableReachesTheNativeTargetAndClosingSaves) {
    // The corners: clear of Tapwell's own window, which mutter puts in the middle.
    std::unique_ptr<test::ChildProcess> program = StartWindowProgram(
        "[StepCount]\r\n#=2\r\n"
        "[Clicks]\r\nTotal#=0\r\n"
        "[X]\r\n0=60\r\n1=1200\r\n"
        "[Y]\r\n0=40\r\n1=660\r\n"
        "[MIN]\r\n0=0\r\n1=0\r\n"
        "[SEC]\r\n0=0.5\r\n1=0.2\r\n"
        "[#]\r\n0=1\r\n1=1\r\n"
        "[L]\r\n0=0\r\n1=0\r\n"
        "[RLClick]\r\n0=1\r\n1=0\r\n"
        "[TextSendEnabled]\r\n0=0\r\n1=1\r\n"
        "[TextType]\r\n1=Ab!\r\n"
        "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\nAutoStart=yes\r\n");
    ASSERT_TRUE(program->Started());
    EXPECT_EQ(m_target->WaitForLines(4, test::IsButtonLine, 20s), (std::vector<std::string>{
                                                                      "ButtonPress button=3 x=60 y=40",
                                                                      "ButtonRelease button=3 x=60 y=40",
                                                                      "ButtonPress button=1 x=1200 y=660",
                                                                      "ButtonRelease button=1 x=1200 y=660",
                                                                  }));
    auto typedKey = [](const std::string& line) {
        return test::IsKeyLine(line) && line.find("keysym=Shift_") == std::string::npos;
    };
    EXPECT_EQ(m_target->WaitForLines(4, typedKey, 10s), (std::vector<std::string>{
                                                            "KeyPress keysym=End state=0x0 text=",
                                                            "KeyPress keysym=A state=0x1 text=A",
                                                            "KeyPress keysym=b state=0x0 text=b",
                                                            "KeyPress keysym=exclam state=0x1 text=!",
                                                        }));
    // The run's closing second, then SIGTERM closes as the close image does.
    std::this_thread::sleep_for(1500ms);
    program->Signal(SIGTERM);
    EXPECT_EQ(program->Wait(), 0);
    const ProfileFile written = ProfileFile::FromText(m_home.Read("Settings.ini"));
    EXPECT_EQ(written.Read("Clicks", "Total#"), "2");
    EXPECT_EQ(written.Read("TextType", "1"), "Ab!");
}

// tapwell --capture, with the user's pointer put somewhere by another
// session, fills the next capture row with that place; the rows are saved.
TEST_F(GnomeProgramTest, CaptureFillsTheRowsWithTheUsersPointerPlaces) {
    if (!CursorStream::Built()) GTEST_SKIP() << "built without PipeWire";
    std::unique_ptr<test::ChildProcess> program = StartWindowProgram(
        "[StepCount]\r\n#=3\r\n"
        "[X]\r\n0=0\r\n1=0\r\n2=0\r\n"
        "[Y]\r\n0=0\r\n1=0\r\n2=0\r\n"
        "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\nAutoStart=no\r\n");
    ASSERT_TRUE(program->Started());
    ASSERT_TRUE(AwaitListening());
    const ScreenPoint places[] = {{1100, 77}, {33, 650}};
    for (const ScreenPoint& place : places) {
        ASSERT_TRUE(m_user->SetCursorPos(place.x, place.y));
        std::this_thread::sleep_for(300ms);  // the read-out follows the pointer every 50 ms
        EXPECT_EQ(Send("capture"), 0);
        std::this_thread::sleep_for(300ms);  // the capture poll runs every 100 ms
    }
    program->Signal(SIGTERM);
    EXPECT_EQ(program->Wait(), 0);
    const ProfileFile written = ProfileFile::FromText(m_home.Read("Settings.ini"));
    EXPECT_EQ(written.Read("X", "0") + "," + written.Read("Y", "0"), "1100,77");
    EXPECT_EQ(written.Read("X", "1") + "," + written.Read("Y", "1"), "33,650");
    EXPECT_EQ(written.Read("X", "2") + "," + written.Read("Y", "2"), "0,0");
}

}  // namespace
}  // namespace tapwell
