// The product's own path on GNOME: tapwell --play asks the RemoteDesktop
// portal (xdg-desktop-portal with its GNOME backend, started on demand on
// the test's bus), the test answers the portal's dialog as a user would
// (through its accessibility tree), and the table reaches a full-screen
// native Wayland window.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MutterSession.h"
#include "PortalDialog.h"
#include "SwaySession.h"
#include "helpers/TempFolder.h"
#include "platform/portal/MutterRemoteDesktop.h"
#include "platform/portal/PortalInputOps.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::MutterSession;
using test::WaylandTarget;

// No wait, a left click; 0.2 s, a right click and "ab" typed.
const std::string kTwoSteps =
    "[StepCount]\r\n#=2\r\n"
    "[Clicks]\r\nTotal#=2\r\n"
    "[X]\r\n0=300\r\n1=700\r\n"
    "[Y]\r\n0=250\r\n1=400\r\n"
    "[MIN]\r\n0=0\r\n1=0\r\n"
    "[SEC]\r\n0=0\r\n1=0.2\r\n"
    "[#]\r\n0=1\r\n1=1\r\n"
    "[L]\r\n0=0\r\n1=0\r\n"
    "[RLClick]\r\n0=0\r\n1=1\r\n"
    "[TextSendEnabled]\r\n0=0\r\n1=1\r\n"
    "[TextType]\r\n1=ab\r\n"
    "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n";

TEST(GnomePortalTest, ThePlayerAsksThePortalAndPlaysOnceTheUserAllowsIt) {
    MutterSession session(true);
    ASSERT_TRUE(session.Ready()) << session.Problem();
    WaylandTarget target(session.ClientEnvironment(), MutterSession::DroppedVariables(),
                         {"--fullscreen", "--motion", "--size", "1280x720"});
    ASSERT_TRUE(target.Ready()) << "the Wayland target did not start";
    {
        // mutter animates the window into place: a session of the test's own
        // moves the pointer until the target sees it at its screen place.
        std::string problem;
        std::unique_ptr<MutterRemoteDesktop> remote = MutterRemoteDesktop::Start(session.BusAddress(), problem);
        ASSERT_NE(remote, nullptr) << problem;
        PortalInputOps input(std::move(remote), session.Display());
        ASSERT_TRUE(input.WarmUp());
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (int probe = 0;; ++probe) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the target's window did not settle";
            ASSERT_TRUE(input.SetCursorPos(200 + probe % 2, 150));
            const std::string expected = "Motion x=" + std::to_string(200 + probe % 2) + " y=150";
            if (!target
                     .WaitForLines(
                         1, [&](const std::string& l) { return l == expected; }, 100ms)
                     .empty())
                break;
        }
    }

    test::TempFolder home;
    home.Write("Settings.ini", kTwoSteps);
    test::ChildOptions options;
    options.captureOutput = true;
    options.noInput = true;
    options.errorFile = home / "stderr.txt";
    options.dropVariablePrefixes = MutterSession::DroppedVariables();
    options.dropVariablePrefixes.push_back("XDG_CURRENT_DESKTOP=");
    options.environment = session.ClientEnvironment();
    options.environment.push_back("TMPDIR=" + home.Path().string());
    options.environment.push_back("TAPWELL_HOME=" + home.Path().string());
    options.environment.push_back("XDG_CURRENT_DESKTOP=GNOME");
    test::ChildProcess player({TAPWELL_PROGRAM, "--play", "--settings", (home / "Settings.ini").string()}, options);
    ASSERT_TRUE(player.Started());

    std::string problem;
    ASSERT_TRUE(test::AllowRemoteDesktop(session.BusAddress(), 30s, problem)) << problem;
    const test::ChildOutcome outcome = player.RunToEnd(30s);
    EXPECT_FALSE(outcome.hung);
    EXPECT_EQ(outcome.status, 0) << outcome.output << home.Read("stderr.txt");
    EXPECT_EQ(outcome.output.rfind("input: portal (Wayland): through the RemoteDesktop portal; ", 0), 0u)
        << outcome.output;
    // The portal's stream carries the cursor's place (cursor_mode 4), read
    // over the PipeWire connection the portal opened.
    if (CursorStream::Built()) {
        const std::string firstLine = outcome.output.substr(0, outcome.output.find('\n'));
        EXPECT_EQ(firstLine.find("live position is unknown"), std::string::npos) << firstLine;
    }
    EXPECT_EQ(target.WaitForLines(4, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                  "ButtonPress button=1 x=300 y=250",
                                                                  "ButtonRelease button=1 x=300 y=250",
                                                                  "ButtonPress button=3 x=700 y=400",
                                                                  "ButtonRelease button=3 x=700 y=400",
                                                              }));
    // The typed keys; a Shift of its own is the session's warm-up tap
    // (PortalInputOps::WarmUp), which reaches the target when it has the focus.
    auto typedKey = [](const std::string& line) {
        return test::IsKeyLine(line) && line.find("keysym=Shift_") == std::string::npos;
    };
    EXPECT_EQ(target.WaitForLines(3, typedKey, 5s), (std::vector<std::string>{
                                                        "KeyPress keysym=End state=0x0 text=",
                                                        "KeyPress keysym=a state=0x0 text=a",
                                                        "KeyPress keysym=b state=0x0 text=b",
                                                    }));
    // GNOME 43's portal is version 1: it keeps no permission, and asks again next time.
    EXPECT_FALSE(std::filesystem::exists(home / "RemoteDesktop.token"));
}

// A refusal in the dialog ends the player with the portal's answer; mutter's
// own API, which asks no one, is not taken instead.
TEST(GnomePortalTest, ARefusalInTheDialogEndsThePlayerWithoutInput) {
    MutterSession session(true);
    ASSERT_TRUE(session.Ready()) << session.Problem();
    test::TempFolder home;
    home.Write("Settings.ini", kTwoSteps);
    test::ChildOptions options;
    options.captureOutput = true;
    options.noInput = true;
    options.errorFile = home / "stderr.txt";
    options.dropVariablePrefixes = MutterSession::DroppedVariables();
    options.environment = session.ClientEnvironment();
    options.environment.push_back("TMPDIR=" + home.Path().string());
    options.environment.push_back("TAPWELL_HOME=" + home.Path().string());
    test::ChildProcess player({TAPWELL_PROGRAM, "--play", "--settings", (home / "Settings.ini").string()}, options);
    ASSERT_TRUE(player.Started());
    std::string problem;
    ASSERT_TRUE(test::RefuseRemoteDesktop(session.BusAddress(), 30s, problem)) << problem;
    const test::ChildOutcome outcome = player.RunToEnd(30s);
    EXPECT_FALSE(outcome.hung);
    EXPECT_NE(outcome.status, 0);
    const std::string said = outcome.output + home.Read("stderr.txt");
    EXPECT_NE(said.find("The RemoteDesktop portal did not give Tapwell a session (Start: the request was refused)"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("step 1"), std::string::npos) << said;
}

}  // namespace
}  // namespace tapwell
