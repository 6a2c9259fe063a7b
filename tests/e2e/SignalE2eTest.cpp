// Closing the real program from outside during a run: SIGTERM (a logout,
// systemd), SIGHUP and SIGINT (Ctrl+C) take the close image's path, as the
// close image itself does, whether START or AutoStart began the run. Each
// time the run stops, shut-down writes its keys, and the program ends. A
// session manager's logout gets the same save before the session ends.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ProgramDriver.h"
#include "helpers/TargetWindow.h"
#include "helpers/XvfbServer.h"

namespace tapwell {
namespace {

using namespace test;

// 0.2 s and a click, then a wait of half a minute: the run is in that wait
// once the click has come. Shut-down writes the counter and the check marks,
// which this file lacks.
std::string TwoSteps(bool autoStart) {
    return std::string(
               "[StepCount]\r\n#=2\r\n[Clicks]\r\nTotal#=5\r\n"
               "[X]\r\n0=600\r\n1=800\r\n[Y]\r\n0=300\r\n1=500\r\n[MIN]\r\n0=0\r\n1=0\r\n"
               "[SEC]\r\n0=0.2\r\n1=30\r\n[#]\r\n0=1\r\n1=1\r\n[L]\r\n0=0\r\n1=0\r\n"
               "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n") +
           (autoStart ? "AutoStart=yes\r\n" : "");
}

struct CloseCase {
    const char* what;
    int signal;  // 0: the close image
    bool autoStart;
    bool paused = false;  // F6's box is open when the signal comes
};

TEST(SignalE2eTest, ClosingFromOutsideDuringARunStopsItSavesAndEnds) {
    XvfbServer server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.Name().c_str(), 1);
    TargetWindow target;
    ASSERT_TRUE(target.Ready());

    const CloseCase cases[] = {
        {"SIGTERM, START", SIGTERM, false},
        {"SIGHUP, START", SIGHUP, false},
        {"SIGINT, START", SIGINT, false},
        {"SIGTERM, AutoStart", SIGTERM, true},
        {"SIGINT, AutoStart", SIGINT, true},
        {"the close image, AutoStart", 0, true},
        {"SIGTERM, F6's pause box open", SIGTERM, false, true},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder home;
        home.Write("Settings.ini", TwoSteps(c.autoStart));
        const std::size_t before = target.WaitForLines(0, IsButtonLine, 0s).size();
        ChildProcess program({"env", "QT_QPA_PLATFORM=xcb", "TAPWELL_HOME=" + home.Path().string(), TAPWELL_PROGRAM},
                             ChildOptions{});
        ASSERT_TRUE(program.Started());
        WindowPlace window;
        ASSERT_TRUE(WaitForMainWindow(window)) << "the main window is at " << window.x << "," << window.y;
        if (!c.autoStart) {
            ASSERT_TRUE(ClickStart(window, 2));
        }
        // The first step's click: the run now waits out the second step.
        ASSERT_GE(target.WaitForLines(before + 2, IsButtonLine, 10s).size(), before + 2) << "the run did not click";
        if (c.paused) {
            const std::size_t shown = VisibleProgramWindows();
            ASSERT_TRUE(PressKey("F6"));
            ASSERT_TRUE(WaitFor([&] { return VisibleProgramWindows() > shown; }, 5s)) << "no pause box opened";
        }
        if (c.signal != 0) {
            program.Signal(c.signal);
        } else {
            ASSERT_TRUE(ClickClose(window));
        }
        const ChildOutcome outcome = program.RunToEnd(15s);
        EXPECT_FALSE(outcome.hung) << "the program did not end";
        EXPECT_EQ(outcome.status, 0);
        const ProfileFile written = ProfileFile::FromBytes(home.Read("Settings.ini"));
        EXPECT_EQ(written.Read("Clicks", "Total#"), "6");
        EXPECT_EQ(written.Read("FORM", "ErrorLog"), "0");
        EXPECT_EQ(written.Read("StepCount", "#"), "2");
        EXPECT_EQ(written.Read("SEC", "1"), "30");
        // Stopped: the second step never clicked.
        EXPECT_EQ(target.WaitForLines(0, IsButtonLine, 0s).size(), before + 2);
    }
}

TEST(SignalE2eTest, TheSessionsLogoutStopsTheRunAndSaves) {
    XvfbServer server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.Name().c_str(), 1);
    TargetWindow target;
    ASSERT_TRUE(target.Ready());
    ChildOptions managerOptions;
    managerOptions.captureOutput = true;
    ChildProcess manager({TAPWELL_SESSION_MANAGER}, managerOptions);
    std::string address, line;
    ASSERT_TRUE(manager.ReadLine(address, 10s));
    ASSERT_EQ(address.rfind("SESSION_MANAGER=", 0), 0u) << address;

    TempFolder home;
    home.Write("Settings.ini", TwoSteps(false));
    ChildOptions options;
    options.environment = {address};
    ChildProcess program({"env", "QT_QPA_PLATFORM=xcb", "TAPWELL_HOME=" + home.Path().string(), TAPWELL_PROGRAM},
                         options);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(manager.ReadLine(line, 20s));
    ASSERT_EQ(line, "registered");
    WindowPlace window;
    ASSERT_TRUE(WaitForMainWindow(window)) << "the main window is at " << window.x << "," << window.y;
    ASSERT_TRUE(ClickStart(window, 2));
    ASSERT_GE(target.WaitForLines(2, IsButtonLine, 10s).size(), 2u) << "the run did not click";

    // The logout: the program is asked to save before the session ends.
    manager.Signal(SIGUSR1);
    ASSERT_TRUE(manager.ReadLine(line, 15s));
    EXPECT_EQ(line, "done success");
    const ProfileFile written = ProfileFile::FromBytes(home.Read("Settings.ini"));
    EXPECT_EQ(written.Read("Clicks", "Total#"), "6");
    EXPECT_EQ(written.Read("FORM", "ErrorLog"), "0");
    EXPECT_EQ(written.Read("SEC", "1"), "30");
}

}  // namespace
}  // namespace tapwell
