// Steps that wait for the screen, played by the real program on an Xvfb of
// the test's own: the target shows the known picture after a random delay,
// and the step waiting for it (or for a colour of it) clicks only then, at
// the picture's centre (or at its own place). The time from the picture to
// the click is printed, not asserted (make bench measures it).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ProgramDriver.h"
#include "helpers/TargetWindow.h"
#include "helpers/XvfbServer.h"
#include "common/Png.h"
#include "helpers/KnownPicture.h"
#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using namespace test;

// The known picture's top left corner: clear of the main window.
constexpr int kCentreX = kPictureX + kKnownPictureSide / 2;
constexpr int kCentreY = kPictureY + kKnownPictureSide / 2;

// One step of no delay that waits (time-out 15 s, 10 polls a second) for
// `wait`'s keys, then clicks at 40, 50 unless the wait names a place.
std::string WaitingStep(const std::string& wait, bool autoStart) {
    return "[StepCount]\r\n#=1\r\n[X]\r\n0=40\r\n[Y]\r\n0=50\r\n[MIN]\r\n0=0\r\n[SEC]\r\n0=0\r\n"
           "[#]\r\n0=1\r\n[L]\r\n0=0\r\n" +
           wait + "[WaitTimeout]\r\n0=15\r\n[WaitRate]\r\n0=10\r\n" +
           "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n" + (autoStart ? "AutoStart=yes\r\n" : "");
}

const std::string kPictureWait = "[WaitFor]\r\n0=picture\r\n[WaitPicture]\r\n0=known.png\r\n";
// The picture's centre pixel, red 200, green 30, blue 30 (red in the word's lowest byte).
const std::string kColourWait = "[WaitFor]\r\n0=colour\r\n[WaitX]\r\n0=" + std::to_string(kCentreX) +
                                "\r\n[WaitY]\r\n0=" + std::to_string(kCentreY) +
                                "\r\n[WaitColour]\r\n0=" + std::to_string(200 | (30 << 8) | (30 << 16)) +
                                "\r\n[WaitTolerance]\r\n0=0\r\n";

int RandomDelay() {
    std::random_device device;
    return std::uniform_int_distribution<int>(400, 1500)(device);
}

// "... us=N" at the end of a target's line.
long long Microseconds(const std::string& line) {
    const auto at = line.rfind(" us=");
    return at == std::string::npos ? -1 : std::stoll(line.substr(at + 4));
}

struct Seen {
    long long shownUs = -1;
    std::vector<std::string> buttons;  // without their times
    long long pressUs = -1;
};

Seen WaitForClick(const TargetWindow& target) {
    Seen seen;
    const std::vector<std::string> shown = target.WaitForLines(
        1, [](const std::string& l) { return l.rfind("Shown ", 0) == 0; }, 10s);
    if (!shown.empty()) seen.shownUs = Microseconds(shown[0]);
    for (std::string line : target.WaitForLines(2, IsButtonLine, 20s)) {
        if (seen.pressUs < 0 && line.rfind("ButtonPress", 0) == 0) seen.pressUs = Microseconds(line);
        seen.buttons.push_back(line.substr(0, line.rfind(" us=")));
    }
    return seen;
}

void ExpectClickAfterPicture(const Seen& seen, int x, int y, const char* what) {
    const std::string at = " x=" + std::to_string(x) + " y=" + std::to_string(y);
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"ButtonPress button=1" + at, "ButtonRelease button=1" + at}));
    ASSERT_GE(seen.shownUs, 0) << "the picture was never shown";
    ASSERT_GE(seen.pressUs, 0);
    // The step waited: no click before the picture was there.
    EXPECT_GT(seen.pressUs, seen.shownUs);
    std::printf("%s: from the picture to the click %.1f ms\n", what, (seen.pressUs - seen.shownUs) / 1000.0);
}

class ScreenWaitE2eTest : public OwnDisplayTest {
protected:
    void SetUp() override {
        OwnDisplayTest::SetUp();
        if (HasFatalFailure()) return;
        m_home.Write("known.png", EncodePng(KnownPicture()));
    }

    std::unique_ptr<TargetWindow> StartTarget(int delay) {
        return std::make_unique<TargetWindow>(
            false, false,
            std::vector<std::string>{
                "--receipt-times", "--show",
                std::to_string(kPictureX) + "," + std::to_string(kPictureY) + "," + std::to_string(delay)});
    }

    // The player's run; its error output too with `errors`.
    ChildOutcome Play(const std::string& settings, bool errors = false) {
        m_home.Write("Settings.ini", settings);
        ChildOptions options;
        options.captureOutput = true;
        options.errorsToOutput = errors;
        options.noInput = true;
        ChildProcess player({TAPWELL_PROGRAM, "--play", "--settings", (m_home / "Settings.ini").string()}, options);
        return player.RunToEnd(30s);
    }

    TempFolder m_home;
};

TEST_F(ScreenWaitE2eTest, ThePlayerClicksThePicturesCentreOnceItShows) {
    const int delay = RandomDelay();
    SCOPED_TRACE("shown after " + std::to_string(delay) + " ms");
    std::unique_ptr<TargetWindow> target = StartTarget(delay);
    ASSERT_TRUE(target->Ready());
    const ChildOutcome outcome = Play(WaitingStep(kPictureWait, false));
    EXPECT_FALSE(outcome.hung);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("(" + std::to_string(kCentreX) + "," + std::to_string(kCentreY) + ")  left  1 click"),
              std::string::npos)
        << outcome.output;
    ExpectClickAfterPicture(WaitForClick(*target), kCentreX, kCentreY, "player, picture");
}

TEST_F(ScreenWaitE2eTest, ThePlayerClicksItsOwnPlaceOnceTheColourShows) {
    const int delay = RandomDelay();
    SCOPED_TRACE("shown after " + std::to_string(delay) + " ms");
    std::unique_ptr<TargetWindow> target = StartTarget(delay);
    ASSERT_TRUE(target->Ready());
    const ChildOutcome outcome = Play(WaitingStep(kColourWait, false));
    EXPECT_FALSE(outcome.hung);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    ExpectClickAfterPicture(WaitForClick(*target), 40, 50, "player, colour");
}

// The window program started by the user with AutoStart: the run waits as
// the player's does. The target comes once the window is up, and lies over it.
TEST_F(ScreenWaitE2eTest, TheWindowProgramsAutoStartClicksThePicturesCentreOnceItShows) {
    m_home.Write("Settings.ini", WaitingStep(kPictureWait, true));
    ChildProcess program({"env", "QT_QPA_PLATFORM=xcb", "TAPWELL_HOME=" + m_home.Path().string(), TAPWELL_PROGRAM},
                         ChildOptions{});
    ASSERT_TRUE(program.Started());
    WindowPlace window;
    ASSERT_TRUE(WaitForMainWindow(window)) << "the main window is at " << window.x << "," << window.y;
    const int delay = RandomDelay();
    SCOPED_TRACE("shown after " + std::to_string(delay) + " ms");
    std::unique_ptr<TargetWindow> target = StartTarget(delay);
    ASSERT_TRUE(target->Ready());
    ExpectClickAfterPicture(WaitForClick(*target), kCentreX, kCentreY, "window program, picture");
    program.Signal(SIGTERM);
    const ChildOutcome outcome = program.RunToEnd(15s);
    EXPECT_FALSE(outcome.hung);
}

// Nothing shows: the step's time-out runs out and, told to stop, the run
// clicks nothing and says which step waited in vain.
TEST_F(ScreenWaitE2eTest, APictureThatNeverShowsStopsTheRunAtItsTimeOut) {
    std::unique_ptr<TargetWindow> target = StartTarget(60000);
    ASSERT_TRUE(target->Ready());
    std::string settings = WaitingStep(kPictureWait + "[WaitOnTimeout]\r\n0=stop\r\n", false);
    const std::string timeout = "[WaitTimeout]\r\n0=15\r\n";
    settings.replace(settings.find(timeout), timeout.size(), "[WaitTimeout]\r\n0=1\r\n");
    const ChildOutcome outcome = Play(settings, true);
    EXPECT_FALSE(outcome.hung);
    EXPECT_NE(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("Step 1: waited 1.0 seconds for known.png, which did not come, so the run stopped"),
              std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("0 actions, 0 clicks"), std::string::npos) << outcome.output;
    EXPECT_TRUE(target->WaitForLines(0, IsButtonLine, 0s).empty());
}

}  // namespace
}  // namespace tapwell
