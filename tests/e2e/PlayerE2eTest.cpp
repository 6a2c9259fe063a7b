// tapwell --play on an Xvfb of the test's own: a stored table played without
// a window reaches the target client exactly as START's run would, Escape
// from outside stops it, a table of no steps runs nothing, and the user's
// settings file is not written.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

#include "ProgramDriver.h"
#include "helpers/TargetWindow.h"
#include "helpers/XvfbServer.h"
#include "helpers/OutputLines.h"
#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using namespace test;

// 0.2 s, a left click; no wait, a right click; 0.3 s, a left click and
// "hi" and Enter typed.
const std::string kThreeSteps =
    "[StepCount]\r\n#=3\r\n"
    "[Clicks]\r\nTotal#=5\r\n"
    "[X]\r\n0=600\r\n1=800\r\n2=300\r\n"
    "[Y]\r\n0=300\r\n1=500\r\n2=200\r\n"
    "[MIN]\r\n0=0\r\n1=0\r\n2=0\r\n"
    "[SEC]\r\n0=0.2\r\n1=0\r\n2=0.3\r\n"
    "[#]\r\n0=1\r\n1=1\r\n2=1\r\n"
    "[L]\r\n0=0\r\n1=0\r\n2=0\r\n"
    "[RLClick]\r\n0=0\r\n1=1\r\n2=0\r\n"
    "[TextSendEnabled]\r\n0=0\r\n1=0\r\n2=1\r\n"
    "[TextType]\r\n2=hi{ENTER}\r\n"
    "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n";

// The button lines the target has logged so far.

class PlayerE2eTest : public OwnDisplayTest {
protected:
    void SetUp() override {
        OwnDisplayTest::SetUp();
        if (HasFatalFailure()) return;
        m_target = std::make_unique<TargetWindow>();
        ASSERT_TRUE(m_target->Ready());
    }

    // With `listening`, the player has a run-time folder, where its command
    // socket shows when its run begins.
    std::unique_ptr<ChildProcess> StartPlayer(const std::string& settings, bool listening = false) {
        m_home.Write("Settings.ini", settings);
        ChildOptions options;
        options.captureOutput = true;
        options.noInput = true;
        // The private copy goes here, where the test can see what is left.
        options.environment = {"TMPDIR=" + m_temp.Path().string()};
        if (listening) {
            // Private, as a desktop session makes it.
            std::filesystem::permissions(m_runtime.Path(), std::filesystem::perms::owner_all);
            options.environment.push_back("XDG_RUNTIME_DIR=" + m_runtime.Path().string());
        }
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{TAPWELL_PROGRAM, "--play", "--settings", (m_home / "Settings.ini").string()},
            options);
    }

    // What the player left in the temporary folder.
    std::vector<std::string> LeftInTemp() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_temp.Path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    std::unique_ptr<TargetWindow> m_target;
    TempFolder m_home;
    TempFolder m_temp;
    TempFolder m_runtime;
};

TEST_F(PlayerE2eTest, PlaysAStoredTableWithoutAWindowAndLeavesTheFileAsItWas) {
    std::unique_ptr<ChildProcess> player = StartPlayer(kThreeSteps);
    ASSERT_TRUE(player->Started());
    const ChildOutcome outcome = player->RunToEnd(30s);
    EXPECT_FALSE(outcome.hung);
    EXPECT_EQ(outcome.status, 0) << outcome.output;

    EXPECT_EQ(ButtonLines(*m_target), (std::vector<std::string>{
                                          "ButtonPress button=1 x=600 y=300",
                                          "ButtonRelease button=1 x=600 y=300",
                                          "ButtonPress button=3 x=800 y=500",
                                          "ButtonRelease button=3 x=800 y=500",
                                          "ButtonPress button=1 x=300 y=200",
                                          "ButtonRelease button=1 x=300 y=200",
                                      }));
    // The step's End, then its text.
    std::vector<std::string> keysyms;
    for (const std::string& line : m_target->Lines()) {
        LoggedKey key;
        if (!ParseKeyPress(line, key) || IsModifierKeysym(key.keysym)) continue;
        keysyms.push_back(key.keysym);
    }
    EXPECT_EQ(keysyms, (std::vector<std::string>{"End", "h", "i", "Return"}));

    // The backend first (X11 has nothing it cannot do), then the actions.
    std::vector<std::string> lines = test::OutputLines(outcome.output);
    ASSERT_EQ(lines.size(), 5u) << outcome.output;
    EXPECT_EQ(lines[0], "input: x11");
    lines.erase(lines.begin());
    const std::regex action(
        R"(step (\d)  planned (\d+\.\d{3}) s  actual (\d+\.\d{3}) s  late (-?\d+\.\d) ms  \((\d+),(\d+)\)  (left|right)  1 click(.*))");
    const char* expected[3][5] = {{"1", "600", "300", "left", ""},
                                  {"2", "800", "500", "right", ""},
                                  {"3", "300", "200", "left", "  typed 3 characters"}};
    for (int i = 0; i < 3; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[static_cast<size_t>(i)], m, action)) << lines[static_cast<size_t>(i)];
        EXPECT_EQ(m[1], expected[i][0]);
        EXPECT_EQ(m[5], expected[i][1]);
        EXPECT_EQ(m[6], expected[i][2]);
        EXPECT_EQ(m[7], expected[i][3]);
        EXPECT_EQ(m[8], expected[i][4]);
        // Planned from the waits; a loaded machine may be late, never early.
        EXPECT_GE(std::stod(m[3]), std::stod(m[2]));
    }
    EXPECT_TRUE(std::regex_match(
        lines[3],
        std::regex(
            R"(3 actions, 3 clicks, total \d+\.\d{3} s, lateness p50 -?\d+\.\d ms, p99 -?\d+\.\d ms, max -?\d+\.\d ms)")))
        << lines[3];
    // The run saved its table and counted its clicks, but not into this file.
    EXPECT_EQ(m_home.Read("Settings.ini"), kThreeSteps);
}

TEST_F(PlayerE2eTest, EscapeFromOutsideStopsALongWaitWithNothingClicked) {
    std::string settings = kThreeSteps;
    settings.replace(settings.find("0=0.2"), 5, "0=30");
    std::unique_ptr<ChildProcess> player = StartPlayer(settings, /*listening=*/true);
    ASSERT_TRUE(player->Started());
    // In the first wait: the player listens for commands once its run begins.
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(m_runtime / "tapwell" / "control"); }, 20s))
        << "the player's run did not begin";
    ASSERT_TRUE(PressKey("Escape"));
    const ChildOutcome outcome = player->RunToEnd(10s);
    EXPECT_FALSE(outcome.hung) << "Escape did not stop the wait";
    EXPECT_EQ(outcome.status, 130);
    EXPECT_TRUE(
        std::regex_match(outcome.output, std::regex(R"(input: x11\n0 actions, 0 clicks, total \d+\.\d{3} s\n)")))
        << outcome.output;
    EXPECT_EQ(ButtonLines(*m_target), std::vector<std::string>{});
    EXPECT_EQ(m_home.Read("Settings.ini"), settings);
}

TEST_F(PlayerE2eTest, ATableOfNoStepsIsRefusedAndNothingClicked) {
    std::string settings = kThreeSteps;
    settings.replace(settings.find("#=3"), 3, "#=0");
    std::unique_ptr<ChildProcess> player = StartPlayer(settings);
    ASSERT_TRUE(player->Started());
    const ChildOutcome outcome = player->RunToEnd(10s);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.output, "");
    // A click it made before it ended would be in the target's log by now.
    ASSERT_TRUE(TargetCaughtUp(*m_target)) << "the target logs nothing";
    EXPECT_EQ(ButtonLines(*m_target), std::vector<std::string>{});
    EXPECT_EQ(m_home.Read("Settings.ini"), settings);

    // It is the count that is refused: with one step the same file plays.
    settings.replace(settings.find("#=0"), 3, "#=1");
    const ChildOutcome one = StartPlayer(settings)->RunToEnd(10s);
    EXPECT_EQ(one.status, 0) << one.output;
    EXPECT_EQ(ButtonLines(*m_target),
              (std::vector<std::string>{"ButtonPress button=1 x=600 y=300", "ButtonRelease button=1 x=600 y=300"}));
}

struct SignalCase {
    int signal;
    const char* name;
};

TEST_F(PlayerE2eTest, ASignalStopsTheRunPrintsTheSummaryAndLeavesNoCopyBehind) {
    // The first step clicks at once; the second waits half a minute.
    std::string settings = kThreeSteps;
    settings.replace(settings.find("1=0\r\n2=0.3"), 3, "1=30");
    const SignalCase cases[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ChildProcess> player = StartPlayer(settings);
        ASSERT_TRUE(player->Started());
        std::string first;
        ASSERT_TRUE(player->ReadLine(first, 20s));
        EXPECT_EQ(first, "input: x11");
        ASSERT_TRUE(player->ReadLine(first, 20s));
        EXPECT_EQ(first.rfind("step 1  planned ", 0), 0u) << first;
        // While it plays, its copy of the settings is there, for it alone.
        const std::vector<std::string> left = LeftInTemp();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].rfind("tapwell-play-", 0), 0u) << left[0];
        EXPECT_EQ(std::filesystem::status(m_temp.Path() / left[0]).permissions(), std::filesystem::perms::owner_all);

        player->Signal(c.signal);
        const ChildOutcome outcome = player->RunToEnd(10s);
        EXPECT_FALSE(outcome.hung);
        EXPECT_EQ(outcome.status, 128 + c.signal);
        EXPECT_TRUE(std::regex_match(outcome.output,
                                     std::regex(R"(1 action, 1 click, total \d+\.\d{3} s, lateness p50 .* ms\n)")))
            << outcome.output;
        EXPECT_EQ(LeftInTemp(), std::vector<std::string>{});
        EXPECT_EQ(m_home.Read("Settings.ini"), settings);
    }
}

TEST_F(PlayerE2eTest, WithoutATerminalF6HoldsTheRunUntilF6Again) {
    // 0.2 s and a click; 3 s and a click.
    std::string settings = kThreeSteps;
    settings.replace(settings.find("1=0\r\n2=0.3"), 3, "1=3");
    settings.replace(settings.find("#=3"), 3, "#=2");
    std::unique_ptr<ChildProcess> player = StartPlayer(settings);
    ASSERT_TRUE(player->Started());
    std::string line;
    ASSERT_TRUE(player->ReadLine(line, 20s));  // the backend
    ASSERT_TRUE(player->ReadLine(line, 20s));  // the first step
    const auto firstStep = std::chrono::steady_clock::now();
    ASSERT_TRUE(PressKey("F6"));
    // Fixed: only time shows that nothing comes. Past the second step's time,
    // 3 s after the first, by a second, as late as a loaded machine may be.
    std::this_thread::sleep_until(firstStep + 4s);
    ASSERT_TRUE(TargetCaughtUp(*m_target)) << "the target logs nothing";
    EXPECT_EQ(ButtonLines(*m_target).size(), 2u) << "the run went on while paused";
    ASSERT_TRUE(PressKey("F6"));
    const ChildOutcome outcome = player->RunToEnd(10s);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(ButtonLines(*m_target).size(), 4u);
    const std::vector<std::string> lines = test::OutputLines(outcome.output);
    ASSERT_EQ(lines.size(), 2u) << outcome.output;
    EXPECT_TRUE(std::regex_match(
        lines[0],
        std::regex(R"(step 2  planned .* late -?\d+\.\d ms  paused \d+\.\d{3} s  \(800,500\)  right  1 click)")))
        << lines[0];
    EXPECT_TRUE(
        std::regex_match(lines[1], std::regex(R"(2 actions, 2 clicks, total .* s, paused \d+\.\d{3} s, lateness .*)")))
        << lines[1];
}

}  // namespace
}  // namespace tapwell
