// tapwell --stop, --pause and --capture from another process reach the real
// program and its player on an Xvfb of the test's own, through the socket in
// an XDG_RUNTIME_DIR of the test's own: a stop ends a run that waits a minute
// with nothing clicked, the player then ends as Escape ends it, two pauses
// hold the player between them, a pause opens the window's pause box, and a
// capture fills the rows as F12 does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>

#include "ProgramDriver.h"
#include "helpers/TargetWindow.h"
#include "helpers/XvfbServer.h"
#include "helpers/TempFolder.h"
#include "settings/ProfileFile.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using namespace test;

// One step: a minute's wait, then a left click at (600, 300).
const std::string kMinuteThenClick =
    "[StepCount]\r\n#=1\r\n"
    "[Clicks]\r\nTotal#=0\r\n"
    "[X]\r\n0=600\r\n[Y]\r\n0=300\r\n"
    "[MIN]\r\n0=0\r\n[SEC]\r\n0=60\r\n"
    "[#]\r\n0=1\r\n[L]\r\n0=0\r\n"
    "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n";

class CommandE2eTest : public OwnDisplayTest {
protected:
    void SetUp() override {
        OwnDisplayTest::SetUp();
        if (HasFatalFailure()) return;
        // The target lets the program's window have the keyboard, for typing into its fields.
        m_target = std::make_unique<TargetWindow>(/*shareFocus=*/true);
        ASSERT_TRUE(m_target->Ready());
        // The user's private run-time folder, as a desktop session makes it.
        ASSERT_EQ(::mkdir(Runtime().c_str(), 0700), 0);
    }

    std::string Runtime() const { return (m_temp / "run").string(); }

    // tapwell --stop, --pause or --capture as a desktop's shortcut runs it; its exit status.
    int Send(const std::string& command) const {
        return RunProgram({"env", "XDG_RUNTIME_DIR=" + Runtime(), TAPWELL_PROGRAM, "--" + command});
    }
    // Sent once the program listens (it starts listening as it starts).
    bool SendOnceListening(const std::string& command) const {
        return WaitFor([&] { return Send(command) == 0; }, 20s);
    }

    void StartProgram(const std::string& settings) {
        m_home.Write("Settings.ini", settings);
        m_program = std::make_unique<ChildProcess>(
            std::vector<std::string>{"env", "QT_QPA_PLATFORM=xcb", "TAPWELL_HOME=" + m_home.Path().string(),
                                     "XDG_RUNTIME_DIR=" + Runtime(), TAPWELL_PROGRAM});
        ASSERT_TRUE(m_program->Started());
        ASSERT_TRUE(WaitForMainWindow(m_window)) << "the main window is at " << m_window.x << "," << m_window.y;
    }

    std::unique_ptr<ChildProcess> StartPlayer(const std::string& settings) {
        m_home.Write("Settings.ini", settings);
        ChildOptions options;
        options.captureOutput = true;
        options.noInput = true;  // no terminal: F6, and so --pause, holds the pause
        options.environment = {"TMPDIR=" + m_temp.Path().string(), "XDG_RUNTIME_DIR=" + Runtime()};
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{TAPWELL_PROGRAM, "--play", "--settings", (m_home / "Settings.ini").string()},
            options);
    }

    std::unique_ptr<TargetWindow> m_target;
    TempFolder m_home;
    TempFolder m_temp;
    std::unique_ptr<ChildProcess> m_program;
    WindowPlace m_window;
};

TEST_F(CommandE2eTest, StopEndsTheWindowsRunInItsMinuteLongWaitWithNothingClicked) {
    // A first step that clicks at once shows that the run has begun; the
    // second waits a minute before its click.
    ASSERT_NO_FATAL_FAILURE(
        StartProgram("[StepCount]\r\n#=2\r\n[Clicks]\r\nTotal#=0\r\n"
                     "[X]\r\n0=600\r\n1=800\r\n[Y]\r\n0=300\r\n1=500\r\n"
                     "[MIN]\r\n0=0\r\n1=0\r\n[SEC]\r\n0=0.2\r\n1=60\r\n"
                     "[#]\r\n0=1\r\n1=1\r\n[L]\r\n0=0\r\n1=0\r\n"
                     "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n"));
    const std::vector<std::string> first = {"ButtonPress button=1 x=600 y=300", "ButtonRelease button=1 x=600 y=300"};
    ASSERT_TRUE(ClickStart(m_window, 2));
    m_target->WaitForLines(2, IsButtonLine, 15s);
    ASSERT_EQ(ButtonLines(*m_target), first);
    // In the second step's minute.
    EXPECT_EQ(Send("stop"), 0);
    // Its number, red while it waits, is idle once the stop is taken.
    ASSERT_TRUE(WaitForIdleNumber(m_window, 1)) << "the run did not stop";
    // Fixed: only time shows that the stop let no click through.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ButtonLines(*m_target), first);

    // The run is over: START is no longer ignored, and with a wait of 0.2 s
    // typed in place of the minute the new run clicks twice at once.
    ASSERT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", m_window.id}), 0);
    ASSERT_TRUE(ClickField(m_window, 1, kSecondsColumn));
    ASSERT_TRUE(PressKey("End"));
    ASSERT_TRUE(PressKey("BackSpace"));
    ASSERT_TRUE(PressKey("BackSpace"));
    ASSERT_TRUE(TypeText("0.2"));
    ASSERT_TRUE(ClickStart(m_window, 2));
    m_target->WaitForLines(6, IsButtonLine, 15s);
    std::vector<std::string> all = first;
    all.insert(all.end(), first.begin(), first.end());
    all.insert(all.end(), {"ButtonPress button=1 x=800 y=500", "ButtonRelease button=1 x=800 y=500"});
    EXPECT_EQ(ButtonLines(*m_target), all);

    ASSERT_TRUE(WaitForIdleNumber(m_window, 1)) << "the run did not end";  // the run's closing second
    ProfileFile written;
    ASSERT_NO_FATAL_FAILURE(CloseAndReadSettings(m_window, *m_program, m_home, "3", written));
    EXPECT_EQ(written.Read("SEC", "1"), "0.2");
    // The program removed its socket as it ended.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Runtime() + "/tapwell/control")));
}

TEST_F(CommandE2eTest, StopEndsThePlayersMinuteLongWaitAsEscapeDoes) {
    std::unique_ptr<ChildProcess> player = StartPlayer(kMinuteThenClick);
    ASSERT_TRUE(player->Started());
    ASSERT_TRUE(SendOnceListening("stop"));
    const ChildOutcome outcome = player->RunToEnd(10s);
    EXPECT_FALSE(outcome.hung) << "the stop did not end the wait";
    EXPECT_EQ(outcome.status, 130);
    EXPECT_TRUE(
        std::regex_match(outcome.output, std::regex(R"(input: x11\n0 actions, 0 clicks, total \d+\.\d{3} s\n)")))
        << outcome.output;
    EXPECT_EQ(ButtonLines(*m_target), std::vector<std::string>{});
    // With the player gone nobody hears a command: one sentence, status 1.
    EXPECT_EQ(Send("stop"), 1);
}

TEST_F(CommandE2eTest, PauseHoldsThePlayerUntilTheNextPause) {
    // 0.2 s and a click; 3 s and a click.
    const std::string settings =
        "[StepCount]\r\n#=2\r\n[Clicks]\r\nTotal#=0\r\n"
        "[X]\r\n0=600\r\n1=800\r\n[Y]\r\n0=300\r\n1=500\r\n"
        "[MIN]\r\n0=0\r\n1=0\r\n[SEC]\r\n0=0.2\r\n1=3\r\n"
        "[#]\r\n0=1\r\n1=1\r\n[L]\r\n0=0\r\n1=0\r\n"
        "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n";
    std::unique_ptr<ChildProcess> player = StartPlayer(settings);
    ASSERT_TRUE(player->Started());
    // The first step's line (after the one naming the input backend).
    std::string line;
    do {
        ASSERT_TRUE(player->ReadLine(line, 20s));
    } while (line.rfind("step 1 ", 0) != 0);
    const auto firstStep = std::chrono::steady_clock::now();
    ASSERT_EQ(Send("pause"), 0);
    // Fixed: only time shows that nothing comes. Past the second step's time,
    // 3 s after the first, by a second, as late as a loaded machine may be.
    std::this_thread::sleep_until(firstStep + 4s);
    ASSERT_TRUE(TargetCaughtUp(*m_target)) << "the target logs nothing";
    EXPECT_EQ(ButtonLines(*m_target).size(), 2u) << "the run went on while paused";
    ASSERT_EQ(Send("pause"), 0);
    const ChildOutcome outcome = player->RunToEnd(10s);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(ButtonLines(*m_target).size(), 4u);
    EXPECT_TRUE(std::regex_search(outcome.output, std::regex(R"(step 2  planned .* paused \d+\.\d{3} s  \(800,500\))")))
        << outcome.output;
}

// The pause box's window, once it is on the screen; empty while it is not.
std::string PauseBox() {
    std::string id = ProgramOutput({"xdotool", "search", "--onlyvisible", "--name", "^PAUSED$"});
    if (const std::size_t end = id.find('\n'); end != std::string::npos) id.resize(end);
    return id;
}

TEST_F(CommandE2eTest, PauseOpensTheWindowsPauseBoxAsF6Does) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(kMinuteThenClick));
    EXPECT_EQ(PauseBox(), "");
    EXPECT_EQ(Send("pause"), 0);
    std::string box;
    ASSERT_TRUE(WaitFor([&] { return !(box = PauseBox()).empty(); }, 10s)) << "no pause box";
    // OK closes it, as after F6.
    ASSERT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", box, "key", "Return"}), 0);
    EXPECT_TRUE(WaitFor([] { return PauseBox().empty(); }, 10s)) << "the pause box stayed";
    ProfileFile written;
    ASSERT_NO_FATAL_FAILURE(CloseAndReadSettings(m_window, *m_program, m_home, "0", written));
}

TEST_F(CommandE2eTest, CaptureFillsTheRowsWithThePointersPlacesAsF12Does) {
    ASSERT_NO_FATAL_FAILURE(
        StartProgram("[StepCount]\r\n#=3\r\n[Clicks]\r\nTotal#=0\r\n"
                     "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n"));
    for (auto [x, y] : {std::pair{321, 123}, std::pair{654, 456}}) {
        // Fixed gaps that pace the commands for the program's polls, which
        // show nothing the test could wait for: the read-out follows the
        // pointer every 50 ms, and the capture poll (every 100 ms) moves on to
        // the next row only at a poll after the one that took the capture.
        ASSERT_TRUE(MoveTo(x, y));
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(Send("capture"), 0);
        std::this_thread::sleep_for(300ms);
    }
    ProfileFile written;
    ASSERT_NO_FATAL_FAILURE(CloseAndReadSettings(m_window, *m_program, m_home, "0", written));
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {{"X", {"321", "654"}},
                                                                                    {"Y", {"123", "456"}}};
    for (const auto& [section, values] : expected) {
        for (size_t row = 0; row < values.size(); ++row) {
            EXPECT_EQ(written.Read(section, std::to_string(row)), values[row]) << section << " row " << row;
        }
    }
    // The third row was left as it was.
    EXPECT_EQ(written.Read("X", "2"), "");
}

}  // namespace
}  // namespace tapwell
