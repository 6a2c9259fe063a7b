// tapwell --play on a headless sway of the test's own: a step waiting for
// the known picture, which a native Wayland window shows after a random
// delay, clicks its centre only once it shows. The time from the picture
// to the click is printed, not asserted.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SwaySession.h"
#include "common/Png.h"
#include "helpers/KnownPicture.h"
#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::SwaySession;
using test::WaylandTarget;

long long Microseconds(const std::string& line) {
    const auto at = line.rfind(" us=");
    return at == std::string::npos ? -1 : std::stoll(line.substr(at + 4));
}

TEST(WaylandScreenWaitTest, ThePlayerClicksThePicturesCentreOnceItShows) {
    SwaySession session("for_window [app_id=\"tapwell_full\"] fullscreen enable");
    ASSERT_TRUE(session.Ready()) << "sway did not start";
    std::random_device device;
    const int delay = std::uniform_int_distribution<int>(800, 1800)(device);
    SCOPED_TRACE("shown after " + std::to_string(delay) + " ms");
    WaylandTarget target(session,
                         {"--app-id", "tapwell_full", "--receipt-times", "--show", "700,400," + std::to_string(delay)});
    ASSERT_TRUE(target.Ready());
    test::TempFolder home;
    home.Write("known.png", EncodePng(test::KnownPicture()));
    home.Write("Settings.ini",
               "[StepCount]\r\n#=1\r\n[X]\r\n0=40\r\n[Y]\r\n0=50\r\n[MIN]\r\n0=0\r\n[SEC]\r\n0=0\r\n"
               "[#]\r\n0=1\r\n[L]\r\n0=0\r\n[WaitFor]\r\n0=picture\r\n[WaitPicture]\r\n0=known.png\r\n"
               "[WaitTimeout]\r\n0=15\r\n[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n");
    test::ChildOptions options;
    options.captureOutput = true;
    options.noInput = true;
    options.dropVariablePrefixes = SwaySession::DroppedVariables();
    options.environment = session.ClientEnvironment();
    options.environment.push_back("TMPDIR=" + home.Path().string());
    test::ChildProcess player({TAPWELL_PROGRAM, "--play", "--settings", (home / "Settings.ini").string()}, options);
    const test::ChildOutcome outcome = player.RunToEnd(30s);
    EXPECT_FALSE(outcome.hung);
    EXPECT_EQ(outcome.status, 0) << outcome.output;

    const std::vector<std::string> shown = target.WaitForLines(
        1, [](const std::string& l) { return l.rfind("Shown ", 0) == 0; }, 5s);
    const std::vector<std::string> buttons = target.WaitForLines(2, test::IsButtonLine, 5s);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].substr(0, buttons[0].rfind(" us=")), "ButtonPress button=1 x=732 y=432");
    EXPECT_EQ(buttons[1].substr(0, buttons[1].rfind(" us=")), "ButtonRelease button=1 x=732 y=432");
    // It waited: no click before the picture.
    EXPECT_GT(Microseconds(buttons[0]), Microseconds(shown[0]));
    std::printf("sway, picture: from the picture to the click %.1f ms\n",
                (Microseconds(buttons[0]) - Microseconds(shown[0])) / 1000.0);
}

}  // namespace
}  // namespace tapwell
