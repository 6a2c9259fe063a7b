// tapwell --play on a headless sway of the test's own: a stored table played
// into a native Wayland window arrives at the window's own places, with the
// right buttons and the exact text.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SwaySession.h"
#include "TargetWindow.h"
#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::SwaySession;
using test::WaylandTarget;

// The target floats at (100, 50) of the layout.
const std::string kPlacedRule = "for_window [app_id=\"tapwell_placed\"] floating enable, move absolute position 100 50";

// 0.2 s, a left click; no wait, a right click; 0.3 s, a left click and
// "é€中😀" typed.
const std::string kThreeSteps =
    "[StepCount]\r\n#=3\r\n"
    "[Clicks]\r\nTotal#=5\r\n"
    "[X]\r\n0=300\r\n1=700\r\n2=150\r\n"
    "[Y]\r\n0=250\r\n1=400\r\n2=80\r\n"
    "[MIN]\r\n0=0\r\n1=0\r\n2=0\r\n"
    "[SEC]\r\n0=0.2\r\n1=0\r\n2=0.3\r\n"
    "[#]\r\n0=1\r\n1=1\r\n2=1\r\n"
    "[L]\r\n0=0\r\n1=0\r\n2=0\r\n"
    "[RLClick]\r\n0=0\r\n1=1\r\n2=0\r\n"
    "[TextSendEnabled]\r\n0=0\r\n1=0\r\n2=1\r\n"
    "[TextType]\r\n2=é€中😀\r\n"
    "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(WaylandPlayerTest, AStoredTableReachesANativeWaylandWindowExactly) {
    SwaySession session(kPlacedRule);
    ASSERT_TRUE(session.Ready()) << "sway did not start";
    WaylandTarget target(session, {"--app-id", "tapwell_placed", "--size", "800x500"});
    ASSERT_TRUE(target.Ready()) << "the Wayland target did not start";

    test::TempFolder home;
    home.Write("Settings.ini", kThreeSteps);
    test::ChildOptions options;
    options.captureOutput = true;
    options.noInput = true;
    options.dropVariablePrefixes = SwaySession::DroppedVariables();
    options.environment = session.ClientEnvironment();
    options.environment.push_back("TMPDIR=" + home.Path().string());
    test::ChildProcess player({TAPWELL_PROGRAM, "--play", "--settings", (home / "Settings.ini").string()}, options);
    ASSERT_TRUE(player.Started());
    const test::ChildOutcome outcome = player.RunToEnd(30s);
    EXPECT_FALSE(outcome.hung);
    EXPECT_EQ(outcome.status, 0) << outcome.output;

    // Surface-local: the layout's place less the window's (100, 50).
    EXPECT_EQ(target.WaitForLines(6, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                  "ButtonPress button=1 x=200 y=200",
                                                                  "ButtonRelease button=1 x=200 y=200",
                                                                  "ButtonPress button=3 x=600 y=350",
                                                                  "ButtonRelease button=3 x=600 y=350",
                                                                  "ButtonPress button=1 x=50 y=30",
                                                                  "ButtonRelease button=1 x=50 y=30",
                                                              }));
    // The step's End first, as on every desktop, then its text.
    EXPECT_EQ(target.WaitForLines(5, test::IsKeyLine, 5s), (std::vector<std::string>{
                                                               "KeyPress keysym=End state=0x0 text=",
                                                               "KeyPress keysym=eacute state=0x0 text=é",
                                                               "KeyPress keysym=U20AC state=0x0 text=€",
                                                               "KeyPress keysym=U4E2D state=0x0 text=中",
                                                               "KeyPress keysym=U0001F600 state=0x0 text=😀",
                                                           }));

    // The backend and what it cannot do come first, then the actions.
    const std::vector<std::string> lines = Lines(outcome.output);
    ASSERT_EQ(lines.size(), 5u) << outcome.output;
    EXPECT_EQ(lines[0],
              "input: wlroots (Wayland): the pointer's live position is unknown (the last one set is used); "
              "Escape, F6 and F12 are not heard; Record Steps is off");
    const std::regex action(
        R"(step (\d)  planned \d+\.\d{3} s  actual \d+\.\d{3} s  late -?\d+\.\d ms  \((\d+),(\d+)\)  (left|right)  1 click(.*))");
    const char* expected[3][5] = {{"1", "300", "250", "left", ""},
                                  {"2", "700", "400", "right", ""},
                                  {"3", "150", "80", "left", "  typed 4 characters"}};
    for (int i = 0; i < 3; ++i) {
        std::smatch m;
        const std::string& line = lines[static_cast<size_t>(i) + 1];
        ASSERT_TRUE(std::regex_match(line, m, action)) << line;
        for (int part = 0; part < 5; ++part) EXPECT_EQ(m[part + 1], expected[i][part]) << line;
    }
    EXPECT_EQ(home.Read("Settings.ini"), kThreeSteps);
}

}  // namespace
}  // namespace tapwell
