// Making a step wait for the screen in the window program on a headless
// sway of the test's own, as a user does: the step number's menu, then a
// rectangle dragged over the known picture a native window shows and the
// preview's OK, or F12 over a known colour. The settings file then has the
// step's keys and the picture is in the data folder.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DragPointer.h"
#include "ProgramMenu.h"
#include "SwaySession.h"
#include "app/StepWaitEditor.h"
#include "common/Png.h"
#include "helpers/KnownPicture.h"
#include "helpers/TempFolder.h"
#include "platform/wayland/WlrootsInputOps.h"
#include "settings/ProfileFile.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::SwaySession;
using test::WaylandTarget;

// The target's top left corner on the output, and the known picture's in the target.
constexpr ScreenPoint kTargetAt{20, 20};
constexpr ScreenPoint kPictureInTarget{100, 100};
constexpr ScreenPoint kPictureAt{kTargetAt.x + kPictureInTarget.x, kTargetAt.y + kPictureInTarget.y};
// Where the test puts Tapwell's window, clear of the target.
constexpr ScreenPoint kWindowAt{700, 200};

// One step at 40,50 of no delay.
const char* const kOneStep =
    "[StepCount]\r\n#=1\r\n[X]\r\n0=40\r\n[Y]\r\n0=50\r\n[MIN]\r\n0=0\r\n[SEC]\r\n0=0\r\n"
    "[#]\r\n0=1\r\n[L]\r\n0=0\r\n[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\nAutoStart=no\r\n";

const char* const kWaitSections[] = {"WaitFor",       "WaitX",       "WaitY",       "WaitColour",  "WaitTolerance",
                                     "WaitPicture",   "WaitLeft",    "WaitTop",     "WaitWidth",   "WaitHeight",
                                     "WaitThreshold", "WaitOffsetX", "WaitOffsetY", "WaitClickAt", "WaitTimeout",
                                     "WaitOnTimeout", "WaitRate"};

// A window in sway's tree, as far as the tests look at it.
struct SwayWindow {
    std::string title;
    long long pid = 0;
    bool fullScreen = false;
    bool focused = false;
    ScreenRect rect;
};

void CollectWindows(const QJsonObject& node, std::vector<SwayWindow>& found) {
    if (node.contains("pid")) {
        const QJsonObject rect = node["rect"].toObject();
        found.push_back(
            {node["name"].toString().toStdString(), node["pid"].toInteger(), node["fullscreen_mode"].toInt() != 0,
             node["focused"].toBool(),
             ScreenRect{rect["x"].toInt(), rect["y"].toInt(), rect["width"].toInt(), rect["height"].toInt()}});
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node[children].toArray()) CollectWindows(child.toObject(), found);
    }
}

std::vector<SwayWindow> WindowsOf(const SwaySession& session, long long pid) {
    std::vector<SwayWindow> all, of;
    CollectWindows(QJsonDocument::fromJson(QByteArray::fromStdString(session.Tree())).object(), all);
    for (const SwayWindow& window : all) {
        if (window.pid == pid) of.push_back(window);
    }
    return of;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

class WaylandStepWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_session = std::make_unique<SwaySession>(
            "for_window [app_id=\"tapwell_picture\"] floating enable, move absolute position " +
            std::to_string(kTargetAt.x) + " " + std::to_string(kTargetAt.y));
        ASSERT_TRUE(m_session->Ready()) << "sway did not start";
        m_target = std::make_unique<WaylandTarget>(
            *m_session, std::vector<std::string>{
                            "--app-id", "tapwell_picture", "--size", "600x400", "--show",
                            std::to_string(kPictureInTarget.x) + "," + std::to_string(kPictureInTarget.y) + ",0"});
        ASSERT_TRUE(m_target->Ready()) << "the Wayland target did not start";
        ASSERT_FALSE(m_target
                         ->WaitForLines(
                             1, [](const std::string& l) { return l.rfind("Shown ", 0) == 0; }, 10s)
                         .empty());
        std::string problem;
        m_user = WlrootsInputOps::Open(m_session->Display().c_str(), problem);
        ASSERT_NE(m_user, nullptr) << problem;

        m_home.Write("Settings.ini", kOneStep);
        test::ChildOptions options;
        options.quiet = true;
        options.noInput = true;
        options.dropVariablePrefixes = SwaySession::DroppedVariables();
        // Qt's window system is the factory's choice: no QT_QPA_PLATFORM.
        options.environment = {"WAYLAND_DISPLAY=" + m_session->Display(), "SWAYSOCK=" + m_session->IpcSocket(),
                               "TAPWELL_HOME=" + m_home.Path().string()};
        m_program = std::make_unique<test::ChildProcess>(std::vector<std::string>{TAPWELL_PROGRAM}, options);
        ASSERT_TRUE(m_program->Started());
        ASSERT_TRUE(WaitFor([&] { return m_session->HasWindowOf(m_program->Pid()); }, 20s))
            << "Tapwell's window did not appear";
        ASSERT_TRUE(m_session->Command("[pid=" + std::to_string(m_program->Pid()) +
                                       "] floating enable, move absolute position " + std::to_string(kWindowAt.x) +
                                       " " + std::to_string(kWindowAt.y)));
        // Fixed: sway says nothing when a floating window's move has been
        // drawn, and the clicks that follow aim at the window's new place.
        std::this_thread::sleep_for(300ms);
    }
    void TearDown() override {
        if (!m_program) return;
        m_program->Signal(SIGTERM);
        EXPECT_EQ(m_program->Wait(), 0);
    }

    ProfileFile Stored() const { return ProfileFile::FromBytes(m_home.Read("Settings.ini")); }
    // Waits until the settings file holds `value` under the row 0 key of `section`.
    bool AwaitStored(const char* section, const std::string& value) const {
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
    std::vector<SwayWindow> ProgramWindows() const { return WindowsOf(*m_session, m_program->Pid()); }
    // Whether one of the program's windows covers the whole output, full screen: the picker.
    bool PickerShown() const {
        for (const SwayWindow& window : ProgramWindows()) {
            if (window.fullScreen && window.rect == ScreenRect{0, 0, SwaySession::kWidth, SwaySession::kHeight})
                return true;
        }
        return false;
    }
    // Whether the program's window of that title is shown and has the keyboard focus.
    bool FocusedWindowTitled(const std::string& title) const {
        for (const SwayWindow& window : ProgramWindows()) {
            if (window.title == title && window.focused) return true;
        }
        return false;
    }
    bool WindowTitled(const std::string& title) const {
        for (const SwayWindow& window : ProgramWindows()) {
            if (window.title == title) return true;
        }
        return false;
    }

    std::unique_ptr<SwaySession> m_session;
    std::unique_ptr<WaylandTarget> m_target;
    std::unique_ptr<WlrootsInputOps> m_user;
    test::TempFolder m_home;
    std::unique_ptr<test::ChildProcess> m_program;
};

TEST_F(WaylandStepWaitTest, APictureDraggedOverTheScreenIsStored) {
    test::DragPointer drag(m_session->Display());
    ASSERT_TRUE(drag.Ready());
    ASSERT_NO_FATAL_FAILURE(test::ChooseFromNoteMenu(*m_user, kWindowAt, 0, "waitpicture"));
    ASSERT_TRUE(WaitFor([&] { return PickerShown(); }, 10s)) << "the picker did not cover the output";

    // Corner to corner over the picture, as a user drags (the far edge is left out).
    ASSERT_TRUE(drag.MoveTo(kPictureAt));
    // Paced as a hand drags: the picker is to see the pointer arrive before the press.
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(drag.LeftDown());
    ASSERT_TRUE(drag.MoveTo({kPictureAt.x + 30, kPictureAt.y + 20}));
    ASSERT_TRUE(drag.MoveTo({kPictureAt.x + test::kKnownPictureSide, kPictureAt.y + test::kKnownPictureSide}));
    // And the last move before the release.
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(drag.LeftUp());

    // The preview takes the keyboard: Enter is its default button, OK.
    ASSERT_TRUE(WaitFor([&] { return FocusedWindowTitled(StepWaitEditor::kPictureTitle); }, 10s))
        << "no preview with the keyboard focus";
    EXPECT_FALSE(PickerShown());
    ASSERT_TRUE(m_user->SendKeyStrokes({KeyStroke{NamedKey::Enter}}, true));

    ASSERT_TRUE(AwaitStored("WaitPicture", "step1-picture.png")) << m_home.Read("Settings.ini");
    EXPECT_TRUE(WaitFor([&] { return !WindowTitled(StepWaitEditor::kPictureTitle); }, 5s));
    EXPECT_EQ(Stored().Read("WaitFor", "0"), "picture");
    EXPECT_EQ(StoredKeys(), (std::vector<std::string>{"WaitFor", "WaitPicture"}));
    const PngRead picture = ReadPngFile(m_home / "step1-picture.png");
    ASSERT_TRUE(picture.image) << picture.problem;
    EXPECT_EQ(*picture.image, test::KnownPicture());
}

// F12 over a colour: headless sway has no cursor plane and draws the
// pointer into every frame, its screen copy too; the pixel is read while the
// pointer's image is taken away over the capture overlay.
TEST_F(WaylandStepWaitTest, F12OverAColourMakesTheStepWaitForIt) {
    ASSERT_NO_FATAL_FAILURE(test::ChooseFromNoteMenu(*m_user, kWindowAt, 0, "waitcolour"));
    // A pixel of the picture's diagonal: red 200, green 30, blue 30.
    const ScreenPoint at{kPictureAt.x + 10, kPictureAt.y + 10};
    ASSERT_TRUE(m_user->SetCursorPos(at.x, at.y));
    // Paced: the pointer is to have arrived before F12 asks where it is.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(m_user->SendKeyStrokes({KeyStroke{NamedKey::F12}}, true));
    ASSERT_TRUE(AwaitStored("WaitColour", std::to_string(200 | (30 << 8) | (30 << 16)))) << m_home.Read("Settings.ini");
    EXPECT_EQ(Stored().Read("WaitFor", "0"), "colour");
    EXPECT_EQ(Stored().Read("WaitX", "0"), std::to_string(at.x));
    EXPECT_EQ(Stored().Read("WaitY", "0"), std::to_string(at.y));
    EXPECT_EQ(StoredKeys(), (std::vector<std::string>{"WaitFor", "WaitX", "WaitY", "WaitColour"}));
    // F12 took the colour, not a place: the step's own position is as it was,
    // and the target had no F12 (sway's binding took it).
    EXPECT_EQ(Stored().Read("X", "0"), "40");
    EXPECT_EQ(m_target->WaitForLines(0, test::IsKeyLine, 0s), std::vector<std::string>{});
}

}  // namespace
}  // namespace tapwell
