// The window program on a headless sway of the test's own: with no X display
// its own window is a native Wayland one, and an auto-started table reaches
// another native window exactly; closing from outside saves as usual.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "ProgramMenu.h"
#include "SwaySession.h"
#include "helpers/TempFolder.h"
#include "platform/wayland/WlrootsInputOps.h"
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

// F12, pressed on another client's keyboard, reaches the window program
// through sway's binding, and each press fills the capture row with the
// place where the other client's pointer stands, found by the overlay on
// either output (the second at scale 2). The overlay is gone after each:
// a click without a move reaches the window beneath. The binding ends with
// the program.
TEST(WaylandProgramTest, F12ThroughSwaysBindingFillsTheCaptureRowsWithThePointersPlaces) {
    SwaySession session(
        "output HEADLESS-2 mode 1280x720 position 1280 0 scale 2\n"
        "for_window [app_id=\"tapwell_corner\"] floating enable, move absolute position 20 20, focus",
        2);
    ASSERT_TRUE(session.Ready()) << "sway did not start";
    // Clear of the middle of the first output, where sway puts Tapwell's window.
    WaylandTarget target(session, {"--app-id", "tapwell_corner", "--size", "400x200"});
    ASSERT_TRUE(target.Ready()) << "the Wayland target did not start";
    std::string problem;
    std::unique_ptr<WlrootsInputOps> user = WlrootsInputOps::Open(session.Display().c_str(), problem);
    ASSERT_NE(user, nullptr) << problem;

    test::TempFolder home;
    home.Write("Settings.ini",
               "[StepCount]\r\n#=3\r\n"
               "[X]\r\n0=0\r\n1=0\r\n2=0\r\n"
               "[Y]\r\n0=0\r\n1=0\r\n2=0\r\n"
               "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\nAutoStart=no\r\n");
    test::ChildOptions options;
    options.quiet = true;
    options.noInput = true;
    options.dropVariablePrefixes = SwaySession::DroppedVariables();
    options.environment = {"WAYLAND_DISPLAY=" + session.Display(), "SWAYSOCK=" + session.IpcSocket(),
                           "TAPWELL_HOME=" + home.Path().string()};
    test::ChildProcess program({TAPWELL_PROGRAM}, options);
    ASSERT_TRUE(program.Started());
    // F12 is bound before the window is made.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!session.HasWindowOf(program.Pid()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(session.HasWindowOf(program.Pid())) << "Tapwell's window did not appear";

    const std::vector<KeyStroke> f12{KeyStroke{NamedKey::F12}};
    // The last on the target window, where the click goes afterwards.
    const ScreenPoint places[] = {{1500, 200}, {300, 150}};
    for (const ScreenPoint& place : places) {
        ASSERT_TRUE(user->SetCursorPos(place.x, place.y));
        ASSERT_TRUE(user->SendKeyStrokes(f12, true));
        // F12's poll runs every 100 ms and sees the press once.
        std::this_thread::sleep_for(400ms);
    }
    ASSERT_TRUE(user->ClickLeft());
    EXPECT_EQ(target.WaitForLines(2, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                  "ButtonPress button=1 x=280 y=130",
                                                                  "ButtonRelease button=1 x=280 y=130",
                                                              }));
    EXPECT_EQ(target.WaitForLines(0, test::IsKeyLine, 0s), std::vector<std::string>{}) << "F12 was not bound";

    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
    // The binding went with the program: F12 is the focused window's again.
    ASSERT_TRUE(user->SendKeyStrokes(f12, true));
    EXPECT_EQ(target.WaitForLines(1, test::IsKeyLine, 5s),
              std::vector<std::string>{"KeyPress keysym=F12 state=0x0 text="});
    const ProfileFile written = ProfileFile::FromText(home.Read("Settings.ini"));
    const std::string saved[][2] = {{written.Read("X", "0"), written.Read("Y", "0")},
                                    {written.Read("X", "1"), written.Read("Y", "1")},
                                    {written.Read("X", "2"), written.Read("Y", "2")}};
    EXPECT_EQ(saved[0][0] + "," + saved[0][1], "1500,200");
    EXPECT_EQ(saved[1][0] + "," + saved[1][1], "300,150");
    EXPECT_EQ(saved[2][0] + "," + saved[2][1], "0,0");
}

// The digit keys are sway's bindings for Tapwell only while "Enable HotKeys"
// is checked: a digit pressed on another client's keyboard then fills its
// row with where that client put the pointer, and the focused window does
// not get it. Unchecked, and once the program has ended with the item
// checked, the digit is the focused window's again.
TEST(WaylandProgramTest, DigitsThroughSwaysBindingsFillTheirRowsOnlyWhileHotKeysAreChecked) {
    SwaySession session("for_window [app_id=\"tapwell_corner\"] floating enable, move absolute position 20 20, focus");
    ASSERT_TRUE(session.Ready()) << "sway did not start";
    WaylandTarget target(session, {"--app-id", "tapwell_corner", "--size", "400x200"});
    ASSERT_TRUE(target.Ready()) << "the Wayland target did not start";
    std::string problem;
    std::unique_ptr<WlrootsInputOps> user = WlrootsInputOps::Open(session.Display().c_str(), problem);
    ASSERT_NE(user, nullptr) << problem;

    test::TempFolder home;
    home.Write("Settings.ini",
               "[StepCount]\r\n#=3\r\n"
               "[X]\r\n0=0\r\n1=0\r\n2=0\r\n"
               "[Y]\r\n0=0\r\n1=0\r\n2=0\r\n"
               "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\nAutoStart=no\r\n");
    test::ChildOptions options;
    options.quiet = true;
    options.noInput = true;
    options.dropVariablePrefixes = SwaySession::DroppedVariables();
    options.environment = {"WAYLAND_DISPLAY=" + session.Display(), "SWAYSOCK=" + session.IpcSocket(),
                           "TAPWELL_HOME=" + home.Path().string()};
    test::ChildProcess program({TAPWELL_PROGRAM}, options);
    ASSERT_TRUE(program.Started());
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!session.HasWindowOf(program.Pid()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(session.HasWindowOf(program.Pid())) << "Tapwell's window did not appear";
    // Where the test knows it, clear of the target.
    const ScreenPoint window{700, 200};
    ASSERT_TRUE(
        session.Command("[pid=" + std::to_string(program.Pid()) + "] floating enable, move absolute position 700 200"));
    std::this_thread::sleep_for(300ms);

    // The digit's press, with the target focused by a click at `at`, where the pointer then is.
    auto pressOnTarget = [&user](ScreenPoint at, char32_t digit) {
        ASSERT_TRUE(user->SetCursorPos(at.x, at.y));
        ASSERT_TRUE(user->ClickLeft());
        std::this_thread::sleep_for(200ms);
        ASSERT_TRUE(user->SendKeyStrokes({KeyStroke{NamedKey::None, digit}}, true));
        // The digits' poll runs every 10 ms; the overlay answers in some.
        std::this_thread::sleep_for(400ms);
    };

    test::ChooseEnableHotKeys(*user, window);
    pressOnTarget({300, 150}, U'3');
    EXPECT_EQ(target.WaitForLines(0, test::IsKeyLine, 0s), std::vector<std::string>{})
        << "the checked item left the digit to the focused window";

    test::ChooseEnableHotKeys(*user, window);  // unchecked
    pressOnTarget({200, 100}, U'3');
    EXPECT_EQ(target.WaitForLines(1, test::IsKeyLine, 5s),
              std::vector<std::string>{"KeyPress keysym=3 state=0x0 text=3"});

    test::ChooseEnableHotKeys(*user, window);  // checked again
    pressOnTarget({100, 60}, U'2');
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
    // The bindings went with the program.
    pressOnTarget({120, 70}, U'3');
    EXPECT_EQ(target.WaitForLines(2, test::IsKeyLine, 5s), (std::vector<std::string>{
                                                               "KeyPress keysym=3 state=0x0 text=3",
                                                               "KeyPress keysym=3 state=0x0 text=3",
                                                           }));
    const ProfileFile written = ProfileFile::FromText(home.Read("Settings.ini"));
    const std::string saved[] = {written.Read("X", "0") + "," + written.Read("Y", "0"),
                                 written.Read("X", "1") + "," + written.Read("Y", "1"),
                                 written.Read("X", "2") + "," + written.Read("Y", "2")};
    EXPECT_EQ(saved[0], "0,0");
    EXPECT_EQ(saved[1], "100,60");
    EXPECT_EQ(saved[2], "300,150");
}

}  // namespace
}  // namespace tapwell
