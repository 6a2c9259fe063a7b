// tapwell --play on a headless KWin of the test's own: a stored table
// played into a native, full-screen Wayland window arrives at the right
// places with the right buttons, the layout's characters exact and the
// others reported by step.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "KwinSession.h"
#include "SwaySession.h"
#include "TargetWindow.h"
#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::KwinSession;
using test::WaylandTarget;

// 0.2 s, a left click; no wait, a right click; 0.3 s, a left click and
// "Hi wörld!" typed, whose "ö" KWin's default (us) layout has no key for.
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
    "[TextType]\r\n2=Hi wörld!\r\n"
    "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(KdePlayerTest, AStoredTableReachesAFullScreenWindowOnKwin) {
    KwinSession session({TAPWELL_PROGRAM});
    ASSERT_TRUE(session.Ready()) << session.Problem();
    WaylandTarget target(session.ClientEnvironment(), KwinSession::DroppedVariables(),
                         {"--app-id", "tapwell_full", "--fullscreen"});
    ASSERT_TRUE(target.Ready()) << "the Wayland target did not start";

    test::TempFolder home;
    home.Write("Settings.ini", kThreeSteps);
    test::ChildOptions options;
    options.captureOutput = true;
    options.errorsToOutput = true;  // the error step's report
    options.noInput = true;
    options.dropVariablePrefixes = KwinSession::DroppedVariables();
    options.environment = session.ClientEnvironment();
    options.environment.push_back("TMPDIR=" + home.Path().string());
    test::ChildProcess player({TAPWELL_PROGRAM, "--play", "--settings", (home / "Settings.ini").string()}, options);
    ASSERT_TRUE(player.Started());
    const test::ChildOutcome outcome = player.RunToEnd(30s);
    EXPECT_FALSE(outcome.hung);

    // Full screen: the window's places are the screen's.
    EXPECT_EQ(target.WaitForLines(6, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                  "ButtonPress button=1 x=300 y=250",
                                                                  "ButtonRelease button=1 x=300 y=250",
                                                                  "ButtonPress button=3 x=700 y=400",
                                                                  "ButtonRelease button=3 x=700 y=400",
                                                                  "ButtonPress button=1 x=150 y=80",
                                                                  "ButtonRelease button=1 x=150 y=80",
                                                              }));
    // The step's End, then the text but for the character the layout lacks.
    auto isTypedKey = [](const std::string& line) {
        test::LoggedKey key;
        return test::ParseKeyPress(line, key) && !test::IsModifierKeysym(key.keysym);
    };
    EXPECT_EQ(target.WaitForLines(9, isTypedKey, 5s), (std::vector<std::string>{
                                                          "KeyPress keysym=End state=0x0 text=",
                                                          "KeyPress keysym=H state=0x1 text=H",
                                                          "KeyPress keysym=i state=0x0 text=i",
                                                          "KeyPress keysym=space state=0x0 text= ",
                                                          "KeyPress keysym=w state=0x0 text=w",
                                                          "KeyPress keysym=r state=0x0 text=r",
                                                          "KeyPress keysym=l state=0x0 text=l",
                                                          "KeyPress keysym=d state=0x0 text=d",
                                                          "KeyPress keysym=exclam state=0x1 text=!",
                                                      }));

    // The backend and what it cannot do first; the character not typed is
    // reported with its step, and not counted as typed.
    const std::vector<std::string> lines = Lines(outcome.output);
    ASSERT_GE(lines.size(), 5u) << outcome.output;
    EXPECT_EQ(lines[0],
              "input: kde (Wayland): the pointer's live position is unknown (the last one set is used); Escape, F6 "
              "and F12 are not heard; characters the keyboard layout lacks are not typed; Record Steps is off");
    EXPECT_NE(outcome.output.find("Tapwell: Error: Step 3: the keyboard layout has no key for these characters, so "
                                  "they were not typed: ö\n"),
              std::string::npos)
        << outcome.output;
    const std::regex action(
        R"(step (\d)  planned \d+\.\d{3} s  actual \d+\.\d{3} s  late -?\d+\.\d ms  \((\d+),(\d+)\)  (left|right)  1 click(.*))");
    const char* expected[3][5] = {{"1", "300", "250", "left", ""},
                                  {"2", "700", "400", "right", ""},
                                  {"3", "150", "80", "left", "  typed 8 characters"}};
    std::vector<std::string> actions;
    for (const std::string& line : lines) {
        if (line.rfind("step ", 0) == 0) actions.push_back(line);
    }
    ASSERT_EQ(actions.size(), 3u) << outcome.output;
    for (std::size_t i = 0; i < 3; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(actions[i], m, action)) << actions[i];
        for (int part = 0; part < 5; ++part) EXPECT_EQ(m[part + 1], expected[i][part]) << actions[i];
    }
    EXPECT_EQ(home.Read("Settings.ini"), kThreeSteps);
}

}  // namespace
}  // namespace tapwell
