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
#include "TargetWindow.h"
#include "XvfbServer.h"
#include "app/StepCount.h"
#include "helpers/TempFolder.h"
#include "settings/ProfileFile.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::ProgramOutput;
using test::RunProgram;

// Start-up places the main window here.
constexpr int kWindowLeft = 13;
constexpr int kWindowTop = 7;

struct WindowPlace {
    int x = -1;
    int y = -1;
};

// Where the program's visible top-level window is now, as xdotool sees it.
WindowPlace FindProgramWindow() {
    const std::string ids = ProgramOutput({"xdotool", "search", "--onlyvisible", "--classname", "^tapwell$"});
    WindowPlace place;
    std::istringstream lines(ids);
    for (std::string id; std::getline(lines, id);) {
        const std::string geometry = ProgramOutput({"xdotool", "getwindowgeometry", id});
        std::smatch match;
        if (std::regex_search(geometry, match, std::regex(R"(Position: (-?\d+),(-?\d+))"))) {
            place.x = std::stoi(match[1]);
            place.y = std::stoi(match[2]);
            if (place.x == kWindowLeft && place.y == kWindowTop) break;
        }
    }
    return place;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

bool ClickAt(int x, int y) {
    return RunProgram({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}) == 0;
}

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
    ASSERT_TRUE(WaitFor([&] {
        window = FindProgramWindow();
        return window.x == kWindowLeft && window.y == kWindowTop;
    }, 20s)) << "the main window is at " << window.x << "," << window.y;

    // START: the control bar's first image, below a table of two rows.
    const TableLayout layout = StepCount::ComputeLayout(2, 2);
    const int startX = window.x + 6 + 4 + 104 / 2;
    const int startY = window.y + static_cast<int>(std::lround(layout.frame5Top)) + 5 + 24 / 2;
    ASSERT_TRUE(ClickAt(startX, startY));

    const auto isButton = [](const std::string& line) { return line.rfind("Button", 0) == 0; };
    target.WaitForLines(4, isButton, 10s);
    EXPECT_EQ(target.Lines(), (std::vector<std::string>{
                                  "ButtonPress button=1 x=600 y=300",
                                  "ButtonRelease button=1 x=600 y=300",
                                  "ButtonPress button=3 x=800 y=500",
                                  "ButtonRelease button=3 x=800 y=500",
                              }));

    // The close image of the title bar, as a user closes the program.
    ASSERT_TRUE(ClickAt(window.x + 6 + 222 + 8, window.y - 4 + 10 + 7));
    const auto totalWritten = [&] {
        return ProfileFile::FromBytes(home.Read("Settings.ini")).Read("Clicks", "Total#") == "2";
    };
    ASSERT_TRUE(WaitFor(totalWritten, 10s)) << home.Read("Settings.ini");
    EXPECT_EQ(program.Wait(), 0);
    const ProfileFile written = ProfileFile::FromBytes(home.Read("Settings.ini"));
    EXPECT_EQ(written.Read("StepCount", "#"), "2");
    EXPECT_EQ(written.Read("X", "1"), "800");
    EXPECT_EQ(written.Read("RLClick", "1"), "1");
}

}  // namespace
}  // namespace tapwell
