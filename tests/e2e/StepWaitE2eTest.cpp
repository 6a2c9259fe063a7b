// Making a step wait for the screen in the real program on an Xvfb of the
// test's own, as a user does: the step number's menu, a rectangle dragged
// over the known picture the target shows and the preview's OK, or F12
// over a known colour; then the settings file has the step's keys, the
// picture is in the data folder, and START clicks the picture's centre.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ProgramDriver.h"
#include "helpers/TargetWindow.h"
#include "helpers/XvfbServer.h"
#include "common/Png.h"
#include "helpers/KnownPicture.h"
#include "helpers/TempFolder.h"
#include "settings/ProfileFile.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using namespace test;

// The known picture's top left corner: clear of the main window.

// One step at 40,50 of no delay.
const char* const kOneStep =
    "[StepCount]\r\n#=1\r\n[X]\r\n0=40\r\n[Y]\r\n0=50\r\n[MIN]\r\n0=0\r\n[SEC]\r\n0=0\r\n"
    "[#]\r\n0=1\r\n[L]\r\n0=0\r\n[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n";

const char* const kWaitSections[] = {"WaitFor",       "WaitX",       "WaitY",       "WaitColour",  "WaitTolerance",
                                     "WaitPicture",   "WaitLeft",    "WaitTop",     "WaitWidth",   "WaitHeight",
                                     "WaitThreshold", "WaitOffsetX", "WaitOffsetY", "WaitClickAt", "WaitTimeout",
                                     "WaitOnTimeout", "WaitRate"};

// Whether one of the program's windows covers the whole screen: the picker.
bool PickerShown() {
    const std::string ids = ProgramOutput({"xdotool", "search", "--onlyvisible", "--classname", "^tapwell$"});
    std::istringstream lines(ids);
    for (std::string id; std::getline(lines, id);) {
        const std::string geometry = ProgramOutput({"xdotool", "getwindowgeometry", id});
        const std::string whole =
            "Geometry: " + std::to_string(XvfbServer::kWidth) + "x" + std::to_string(XvfbServer::kHeight);
        if (geometry.find(whole) != std::string::npos) return true;
    }
    return false;
}

// The visible window of that title, or "".
std::string WindowNamed(const std::string& title) {
    std::string id = ProgramOutput({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
    if (const auto end = id.find('\n'); end != std::string::npos) id.resize(end);
    return id;
}

class StepWaitE2eTest : public OwnDisplayTest {
protected:
    void SetUp() override {
        OwnDisplayTest::SetUp();
        if (HasFatalFailure()) return;
        // The target first, so the program's window lies above it; it lets
        // the program's preview take the keyboard.
        m_target = std::make_unique<TargetWindow>(
            true, false,
            std::vector<std::string>{"--show", std::to_string(kPictureX) + "," + std::to_string(kPictureY) + ",0"});
        ASSERT_TRUE(m_target->Ready());
        ASSERT_FALSE(m_target
                         ->WaitForLines(
                             1, [](const std::string& l) { return l.rfind("Shown ", 0) == 0; }, 10s)
                         .empty());
        m_home.Write("Settings.ini", kOneStep);
        m_program = std::make_unique<ChildProcess>(
            std::vector<std::string>{"env", "QT_QPA_PLATFORM=xcb", "TAPWELL_HOME=" + m_home.Path().string(),
                                     TAPWELL_PROGRAM},
            ChildOptions{});
        ASSERT_TRUE(m_program->Started());
        ASSERT_TRUE(WaitForMainWindow(m_window)) << "the main window is at " << m_window.x << "," << m_window.y;
    }
    void TearDown() override {
        if (!m_program) return;
        m_program->Signal(SIGTERM);
        EXPECT_FALSE(m_program->RunToEnd(15s).hung);
    }

    ProfileFile Stored() const { return ProfileFile::FromBytes(m_home.Read("Settings.ini")); }
    // Waits until the settings file holds `value` under the row 0 key of `section`.
    bool AwaitStored(const char* section, const std::string& value) {
        return WaitFor([&] { return Stored().Read(section, "0") == value; }, 10s);
    }
    std::vector<std::string> StoredKeys() const {
        const ProfileFile file = Stored();
        std::vector<std::string> found;
        for (const char* section : kWaitSections) {
            if (file.Get(section, "0")) found.emplace_back(section);
        }
        return found;
    }

    TempFolder m_home;
    std::unique_ptr<TargetWindow> m_target;
    std::unique_ptr<ChildProcess> m_program;
    WindowPlace m_window;
};

TEST_F(StepWaitE2eTest, APictureDraggedOverTheScreenIsStoredAndStartClicksItsCentre) {
    ASSERT_NO_FATAL_FAILURE(ChooseFromNoteMenu(m_window, 0, "waitpicture"));
    ASSERT_TRUE(WaitFor(PickerShown, 10s)) << "the picker did not cover the screen";
    // Corner to corner over the picture, as a user drags.
    ASSERT_TRUE(MoveTo(kPictureX, kPictureY));
    ASSERT_EQ(RunProgram({"xdotool", "mousedown", "1"}), 0);
    ASSERT_TRUE(MoveTo(kPictureX + 30, kPictureY + 20));
    ASSERT_TRUE(MoveTo(kPictureX + kKnownPictureSide, kPictureY + kKnownPictureSide));
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(RunProgram({"xdotool", "mouseup", "1"}), 0);

    std::string preview;
    ASSERT_TRUE(WaitFor([&] { return !(preview = WindowNamed("Wait for picture")).empty(); }, 10s)) << "no preview";
    EXPECT_FALSE(PickerShown());
    ASSERT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", preview}), 0);
    ASSERT_TRUE(PressKey("Return"));  // OK, the default button

    ASSERT_TRUE(AwaitStored("WaitPicture", "step1-picture.png")) << m_home.Read("Settings.ini");
    EXPECT_TRUE(WaitFor([] { return WindowNamed("Wait for picture").empty(); }, 5s));
    EXPECT_EQ(Stored().Read("WaitFor", "0"), "picture");
    EXPECT_EQ(StoredKeys(), (std::vector<std::string>{"WaitFor", "WaitPicture"}));
    const PngRead picture = ReadPngFile(m_home / "step1-picture.png");
    ASSERT_TRUE(picture.image) << picture.problem;
    EXPECT_EQ(*picture.image, KnownPicture());

    // The step waits for it, found at once, and clicks its centre.
    ASSERT_TRUE(ClickStart(m_window, 1));
    const std::string centre = "ButtonPress button=1 x=" + std::to_string(kPictureX + kKnownPictureSide / 2) +
                               " y=" + std::to_string(kPictureY + kKnownPictureSide / 2);
    const std::vector<std::string> presses = m_target->WaitForLines(
        1, [&](const std::string& l) { return l.rfind(centre, 0) == 0; }, 10s);
    EXPECT_EQ(presses.size(), 1u) << "no click at the picture's centre";
}

TEST_F(StepWaitE2eTest, F12OverAColourMakesTheStepWaitForIt) {
    ASSERT_NO_FATAL_FAILURE(ChooseFromNoteMenu(m_window, 0, "waitcolour"));
    // A pixel of the picture's diagonal: red 200, green 30, blue 30.
    const int x = kPictureX + 10, y = kPictureY + 10;
    ASSERT_TRUE(MoveTo(x, y));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(PressKey("F12"));
    ASSERT_TRUE(AwaitStored("WaitColour", std::to_string(200 | (30 << 8) | (30 << 16)))) << m_home.Read("Settings.ini");
    EXPECT_EQ(Stored().Read("WaitFor", "0"), "colour");
    EXPECT_EQ(Stored().Read("WaitX", "0"), std::to_string(x));
    EXPECT_EQ(Stored().Read("WaitY", "0"), std::to_string(y));
    EXPECT_EQ(StoredKeys(), (std::vector<std::string>{"WaitFor", "WaitX", "WaitY", "WaitColour"}));
    // The step's own position is as it was: F12 took the colour, not a place.
    EXPECT_EQ(Stored().Read("X", "0"), "40");
}

}  // namespace
}  // namespace tapwell
