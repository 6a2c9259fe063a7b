// The window program on a headless sway of the test's own: with no X display
// its own window is a native Wayland one, and an auto-started table reaches
// another native window exactly; closing from outside saves as usual.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "SwaySession.h"
#include "helpers/TempFolder.h"
#include "settings/ProfileFile.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::SwaySession;
using test::WaylandTarget;

TEST(WaylandProgramTest, AnAutoStartedTableReachesANativeWindowAndClosingSaves) {
    SwaySession session("for_window [app_id=\"tapwell_placed\"] floating enable, move absolute position 100 50");
    ASSERT_TRUE(session.Ready()) << "sway did not start";
    WaylandTarget target(session, {"--app-id", "tapwell_placed", "--size", "800x500"});
    ASSERT_TRUE(target.Ready()) << "the Wayland target did not start";

    // Clear of the middle of the output, where sway puts Tapwell's own window.
    test::TempFolder home;
    home.Write("Settings.ini",
               "[StepCount]\r\n#=2\r\n"
               "[Clicks]\r\nTotal#=0\r\n"
               "[X]\r\n0=300\r\n1=150\r\n"
               "[Y]\r\n0=150\r\n1=80\r\n"
               "[MIN]\r\n0=0\r\n1=0\r\n"
               "[SEC]\r\n0=0.5\r\n1=0.2\r\n"
               "[#]\r\n0=1\r\n1=1\r\n"
               "[L]\r\n0=0\r\n1=0\r\n"
               "[RLClick]\r\n0=1\r\n1=0\r\n"
               "[TextSendEnabled]\r\n0=0\r\n1=1\r\n"
               "[TextType]\r\n1=é€中😀\r\n"
               "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\nAutoStart=yes\r\n");
    test::ChildOptions options;
    options.quiet = true;
    options.noInput = true;
    options.dropVariablePrefixes = SwaySession::DroppedVariables();
    // Qt's window system is the factory's choice: no QT_QPA_PLATFORM.
    options.environment = {"WAYLAND_DISPLAY=" + session.Display(), "SWAYSOCK=" + session.IpcSocket(),
                           "TAPWELL_HOME=" + home.Path().string()};
    test::ChildProcess program({TAPWELL_PROGRAM}, options);
    ASSERT_TRUE(program.Started());

    EXPECT_EQ(target.WaitForLines(4, test::IsButtonLine, 20s), (std::vector<std::string>{
                                                                   "ButtonPress button=3 x=200 y=100",
                                                                   "ButtonRelease button=3 x=200 y=100",
                                                                   "ButtonPress button=1 x=50 y=30",
                                                                   "ButtonRelease button=1 x=50 y=30",
                                                               }));
    EXPECT_EQ(target.WaitForLines(5, test::IsKeyLine, 10s), (std::vector<std::string>{
                                                                "KeyPress keysym=End state=0x0 text=",
                                                                "KeyPress keysym=eacute state=0x0 text=é",
                                                                "KeyPress keysym=U20AC state=0x0 text=€",
                                                                "KeyPress keysym=U4E2D state=0x0 text=中",
                                                                "KeyPress keysym=U0001F600 state=0x0 text=😀",
                                                            }));

    // SIGTERM closes as the close image does: the run's click count is saved.
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
    const ProfileFile written = ProfileFile::FromText(home.Read("Settings.ini"));
    EXPECT_EQ(written.Read("Clicks", "Total#"), "2");
    EXPECT_EQ(written.Read("TextType", "1"), "é€中😀");
}

}  // namespace
}  // namespace tapwell
