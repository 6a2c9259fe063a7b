// The real program on an Xvfb of the test's own, driven like a user with
// xdotool: START runs a stored two-step table against the target window, and
// the close button shuts the program down, which writes the settings file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "E2eSupport.h"
#include "ProgramDriver.h"
#include "helpers/TargetWindow.h"
#include "helpers/XvfbServer.h"
#include "app/StepCount.h"
#include "helpers/TempFolder.h"
#include "settings/ProfileFile.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using namespace test;

TEST(ProgramE2eTest, StartRunsTheStoredTableAndCloseWritesTheSettings) {
    test::XvfbServer server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.Name().c_str(), 1);
    // The target first: the program's window then lies above it.
    test::TargetWindow target;
    ASSERT_TRUE(target.Ready());

    test::TempFolder home;
    home.Write("Settings.ini",
               "[StepCount]\r\n#=2\r\n"
               "[Clicks]\r\nTotal#=0\r\n"
               "[X]\r\n0=600\r\n1=800\r\n"
               "[Y]\r\n0=300\r\n1=500\r\n"
               "[MIN]\r\n0=0\r\n1=0\r\n"
               "[SEC]\r\n0=0.2\r\n1=0.1\r\n"
               "[#]\r\n0=1\r\n1=1\r\n"
               "[L]\r\n0=0\r\n1=0\r\n"
               "[RLClick]\r\n0=0\r\n1=1\r\n"
               "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n");
    ChildProcess program({"env", "QT_QPA_PLATFORM=xcb", "TAPWELL_HOME=" + home.Path().string(), TAPWELL_PROGRAM});
    ASSERT_TRUE(program.Started());

    // Start-up moves the window into place once the table is loaded.
    WindowPlace window;
    ASSERT_TRUE(WaitForMainWindow(window)) << "the main window is at " << window.x << "," << window.y;

    ASSERT_TRUE(ClickStart(window, 2));
    target.WaitForLines(4, IsButtonLine, 10s);
    EXPECT_EQ(target.Lines(), (std::vector<std::string>{
                                  "ButtonPress button=1 x=600 y=300",
                                  "ButtonRelease button=1 x=600 y=300",
                                  "ButtonPress button=3 x=800 y=500",
                                  "ButtonRelease button=3 x=800 y=500",
                              }));

    ProfileFile written;
    ASSERT_NO_FATAL_FAILURE(CloseAndReadSettings(window, program, home, "2", written));
    EXPECT_EQ(written.Read("StepCount", "#"), "2");
    EXPECT_EQ(written.Read("X", "1"), "800");
    EXPECT_EQ(written.Read("RLClick", "1"), "1");
}

TEST(ProgramE2eTest, ThreeStepsSetInTheWindowRunAndAreSaved) {
    test::XvfbServer server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.Name().c_str(), 1);
    test::TargetWindow target(/*shareFocus=*/true);
    ASSERT_TRUE(target.Ready());

    // Three empty rows; everything else is set in the window.
    test::TempFolder home;
    home.Write("Settings.ini",
               "[StepCount]\r\n#=3\r\n"
               "[Clicks]\r\nTotal#=0\r\n"
               "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n");
    ChildProcess program({"env", "QT_QPA_PLATFORM=xcb", "TAPWELL_HOME=" + home.Path().string(), TAPWELL_PROGRAM});
    ASSERT_TRUE(program.Started());
    WindowPlace window;
    ASSERT_TRUE(WaitForMainWindow(window)) << "the main window is at " << window.x << "," << window.y;

    // The keyboard focus, as a window manager gives it on the first click:
    // this server has none, and the target window took the focus at its start.
    ASSERT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", window.id}), 0);

    // Interval and clicks of each row, typed.
    for (int row = 0; row < 3; ++row) {
        ASSERT_TRUE(ClickField(window, row, kSecondsColumn));
        ASSERT_TRUE(TypeText("0.2"));
        ASSERT_TRUE(ClickField(window, row, kClicksColumn));
        ASSERT_TRUE(TypeText("1"));
    }
    // The second step clicks the right button.
    ASSERT_TRUE(ClickRightSquare(window, 1));

    // Pressing in a row's interval field makes it the row F12 fills next; F12
    // takes the pointer's position as the live read-out shows it, then moves
    // on to the following row.
    ASSERT_TRUE(ClickField(window, 0, kSecondsColumn));
    for (auto [x, y] : {std::pair{600, 300}, std::pair{700, 400}}) {
        // Fixed gaps that pace the keys for the program's polls, which show
        // nothing the test could wait for: the read-out follows the pointer
        // every 50 ms, and the capture poll (every 100 ms) moves on to the next
        // row only at a poll that finds F12 up again.
        ASSERT_TRUE(MoveTo(x, y));
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(PressKey("F12"));
        std::this_thread::sleep_for(300ms);
    }

    // The third position typed.
    ASSERT_TRUE(ClickField(window, 2, kXColumn));
    ASSERT_TRUE(TypeText("500"));
    ASSERT_TRUE(ClickField(window, 2, kYColumn));
    ASSERT_TRUE(TypeText("600"));

    ASSERT_TRUE(ClickStart(window, 3));
    target.WaitForLines(6, IsButtonLine, 15s);
    std::vector<std::string> buttons;
    for (const std::string& line : target.Lines()) {
        if (IsButtonLine(line)) buttons.push_back(line);
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{
                           "ButtonPress button=1 x=600 y=300",
                           "ButtonRelease button=1 x=600 y=300",
                           "ButtonPress button=3 x=700 y=400",
                           "ButtonRelease button=3 x=700 y=400",
                           "ButtonPress button=1 x=500 y=600",
                           "ButtonRelease button=1 x=500 y=600",
                       }));

    // The run ends a second after the last step; closing then saves the table.
    ASSERT_TRUE(WaitForIdleNumber(window, 2)) << "the run did not end";
    ProfileFile written;
    ASSERT_NO_FATAL_FAILURE(CloseAndReadSettings(window, program, home, "3", written));
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"X", {"600", "700", "500"}}, {"Y", {"300", "400", "600"}}, {"SEC", {"0.2", "0.2", "0.2"}},
        {"#", {"1", "1", "1"}},       {"RLClick", {"0", "1", "0"}}, {"MIN", {"0", "0", "0"}},
    };
    for (const auto& [section, values] : expected) {
        for (size_t row = 0; row < values.size(); ++row) {
            EXPECT_EQ(written.Read(section, std::to_string(row)), values[row]) << section << " row " << row;
        }
    }
    EXPECT_EQ(written.Read("StepCount", "#"), "3");
}

}  // namespace
}  // namespace tapwell
