// The window program on a headless KWin of the test's own: F12 is KWin's
// global shortcut for as long as the program runs, and a press of it from
// another client, like tapwell --capture, fills the capture row with the
// place where that client put the pointer, found by the overlay.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KwinSession.h"
#include "ProgramMenu.h"
#include "SwaySession.h"
#include "helpers/TempFolder.h"
#include "platform/portal/SessionBus.h"
#include "platform/wayland/KdeInputOps.h"
#include "settings/ProfileFile.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::KwinSession;
using test::WaylandTarget;

// The keys KWin's shortcut service holds for one of Tapwell's actions (its
// name and its description, as Tapwell registers them); empty when none.
std::vector<int> ShortcutKeys(SessionBus& bus, const char* action, const char* description) {
    std::vector<int> keys;
    std::string error;
    bus.Call(
        KdeStopKeys::kServiceName, "/kglobalaccel", "org.kde.KGlobalAccel", "shortcut",
        [&](sd_bus_message* call) {
            return sd_bus_message_append(call, "as", 4, "tapwell", action, "Tapwell", description) >= 0;
        },
        [&keys](sd_bus_message* reply) {
            if (sd_bus_message_enter_container(reply, SD_BUS_TYPE_ARRAY, "i") < 0) return false;
            std::int32_t key = 0;
            while (sd_bus_message_read(reply, "i", &key) > 0) keys.push_back(key);
            return sd_bus_message_exit_container(reply) >= 0;
        },
        error);
    return keys;
}

// F12's, for the capture.
std::vector<int> CaptureShortcut(SessionBus& bus) {
    return ShortcutKeys(bus, "capture", "Capture the pointer's place");
}

constexpr int kQtKeyF12 = 0x0100003b;
constexpr int kQtKey3 = 0x33;

// The digit "3"'s, for row 3.
std::vector<int> DigitThreeShortcut(SessionBus& bus) {
    return ShortcutKeys(bus, "digit-3", "Capture the pointer's place into row 3");
}

// Asks `holds` until it gives `wanted`, at most 20 s; what it gave last.
std::vector<int> WaitForShortcut(SessionBus& bus, std::vector<int> (*holds)(SessionBus&),
                                 const std::vector<int>& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::vector<int> now = holds(bus);
    while (now != wanted && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        now = holds(bus);
    }
    return now;
}

class KdeProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session.Ready()) << m_session.Problem();
        m_target = m_session.FullScreenTarget();
        ASSERT_TRUE(m_target->Ready()) << "the Wayland target did not start";
        std::string problem;
        m_user = KdeInputOps::Open(m_session.Display().c_str(), problem);
        ASSERT_NE(m_user, nullptr) << problem;
        std::optional<SessionBus> bus = SessionBus::Open(m_session.BusAddress(), problem);
        ASSERT_TRUE(bus.has_value()) << problem;
        m_bus.emplace(std::move(*bus));
        m_home.Write("Settings.ini",
                     "[StepCount]\r\n#=3\r\n"
                     "[X]\r\n0=0\r\n1=0\r\n2=0\r\n"
                     "[Y]\r\n0=0\r\n1=0\r\n2=0\r\n"
                     "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\nAutoStart=no\r\n");
    }

    test::ChildOptions ProgramOptions() const {
        test::ChildOptions options;
        options.quiet = true;
        options.noInput = true;
        options.dropVariablePrefixes = KwinSession::DroppedVariables();
        // Qt's window system is the factory's choice.
        for (const std::string& variable : m_session.ClientEnvironment()) {
            if (variable.rfind("QT_QPA_PLATFORM=", 0) != 0) options.environment.push_back(variable);
        }
        options.environment.push_back("TAPWELL_HOME=" + m_home.Path().string());
        return options;
    }

    // tapwell --capture, asked until a running program takes it.
    bool CaptureFromOutside() {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            test::ChildProcess command({TAPWELL_PROGRAM, "--capture"}, ProgramOptions());
            if (command.RunToEnd(10s).status == 0) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // tapwell, and this program for the keys and moves of "the user".
    KwinSession m_session{{TAPWELL_PROGRAM, std::filesystem::read_symlink("/proc/self/exe")}};
    std::unique_ptr<WaylandTarget> m_target;
    std::unique_ptr<KdeInputOps> m_user;
    std::optional<SessionBus> m_bus;
    test::TempFolder m_home;
};

// A program killed on the spot leaves F12 registered; the next one takes it
// anew, and its F12 and tapwell --capture fill row after row with where
// the user put the pointer. When it closes, F12 is the focused window's again.
TEST_F(KdeProgramTest, F12AndTapwellCaptureFillTheRowsAndF12IsGivenBackWhenTheProgramEnds) {
    {
        test::ChildProcess crashed({TAPWELL_PROGRAM}, ProgramOptions());
        ASSERT_TRUE(crashed.Started());
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (CaptureShortcut(*m_bus).empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_EQ(CaptureShortcut(*m_bus), std::vector<int>{kQtKeyF12}) << "the program did not register F12";
        crashed.Signal(SIGKILL);
        crashed.Wait();
    }
    EXPECT_EQ(CaptureShortcut(*m_bus), std::vector<int>{kQtKeyF12}) << "no stale registration to clean up";

    test::ChildProcess program({TAPWELL_PROGRAM}, ProgramOptions());
    ASSERT_TRUE(program.Started());
    // The commands are heard once F12 is registered: the first capture comes from outside.
    ASSERT_TRUE(m_user->SetCursorPos(1100, 650));
    ASSERT_TRUE(CaptureFromOutside()) << "tapwell --capture found no program";
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(m_user->SetCursorPos(37, 701));
    ASSERT_TRUE(m_user->SendKeyStrokes({KeyStroke{NamedKey::F12}}, true));
    // F12's poll runs every 100 ms and sees the press once.
    std::this_thread::sleep_for(400ms);

    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
    const ProfileFile written = ProfileFile::FromText(m_home.Read("Settings.ini"));
    const std::string saved[] = {written.Read("X", "0") + "," + written.Read("Y", "0"),
                                 written.Read("X", "1") + "," + written.Read("Y", "1"),
                                 written.Read("X", "2") + "," + written.Read("Y", "2")};
    EXPECT_EQ(saved[0], "1100,650");
    EXPECT_EQ(saved[1], "37,701");
    EXPECT_EQ(saved[2], "0,0");

    // Gone with the program: the service holds nothing, and F12 reaches the window.
    EXPECT_EQ(CaptureShortcut(*m_bus), std::vector<int>{});
    ASSERT_TRUE(m_user->SendKeyStrokes({KeyStroke{NamedKey::F12}}, true));
    EXPECT_EQ(m_target->WaitForLines(1, test::IsKeyLine, 5s),
              std::vector<std::string>{"KeyPress keysym=F12 state=0x0 text="});
}

// The window program as the user starts it on KDE Plasma: its own window is
// a native Wayland one, the auto-started table reaches the full-screen
// target exactly, with the layout's keys, and SIGTERM saves.
TEST_F(KdeProgramTest, AnAutoStartedTableReachesTheTargetAndClosingSaves) {
    // Clear of Tapwell's own window, which KWin puts at the top left.
    m_home.Write("Settings.ini",
                 "[StepCount]\r\n#=2\r\n"
                 "[Clicks]\r\nTotal#=0\r\n"
                 "[X]\r\n0=900\r\n1=1200\r\n"
                 "[Y]\r\n0=100\r\n1=660\r\n"
                 "[MIN]\r\n0=0\r\n1=0\r\n"
                 "[SEC]\r\n0=0.5\r\n1=0.2\r\n"
                 "[#]\r\n0=1\r\n1=1\r\n"
                 "[L]\r\n0=0\r\n1=0\r\n"
                 "[RLClick]\r\n0=1\r\n1=0\r\n"
                 "[TextSendEnabled]\r\n0=0\r\n1=1\r\n"
                 "[TextType]\r\n1=Ab!\r\n"
                 "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\nAutoStart=yes\r\n");
    test::ChildProcess program({TAPWELL_PROGRAM}, ProgramOptions());
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(m_target->WaitForLines(4, test::IsButtonLine, 20s), (std::vector<std::string>{
                                                                      "ButtonPress button=3 x=900 y=100",
                                                                      "ButtonRelease button=3 x=900 y=100",
                                                                      "ButtonPress button=1 x=1200 y=660",
                                                                      "ButtonRelease button=1 x=1200 y=660",
                                                                  }));
    auto typedKey = [](const std::string& line) {
        test::LoggedKey key;
        return test::ParseKeyPress(line, key) && !test::IsModifierKeysym(key.keysym);
    };
    EXPECT_EQ(m_target->WaitForLines(4, typedKey, 10s), (std::vector<std::string>{
                                                            "KeyPress keysym=End state=0x0 text=",
                                                            "KeyPress keysym=A state=0x1 text=A",
                                                            "KeyPress keysym=b state=0x0 text=b",
                                                            "KeyPress keysym=exclam state=0x1 text=!",
                                                        }));
    // The run's closing second, then SIGTERM closes as the close image does.
    std::this_thread::sleep_for(1500ms);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
    const ProfileFile written = ProfileFile::FromText(m_home.Read("Settings.ini"));
    EXPECT_EQ(written.Read("Clicks", "Total#"), "2");
    EXPECT_EQ(written.Read("TextType", "1"), "Ab!");
}

// The digits are KWin's global shortcuts for Tapwell only while "Enable
// HotKeys" is checked: a digit pressed on another client's keyboard then
// fills its row with where that client put the pointer, and the focused
// window does not get it. A program killed with the item checked leaves
// them registered; the next one clears them as it starts. Unchecked, and
// once the program has ended with the item checked, the digit is the
// focused window's again.
TEST(KdeDigitKeysTest, DigitsThroughKwinsShortcutsFillTheirRowsOnlyWhileHotKeysAreChecked) {
    // Both windows where the test knows them: Tapwell's clear of the target.
    const ScreenPoint window{700, 200};
    KwinSession session({TAPWELL_PROGRAM, std::filesystem::read_symlink("/proc/self/exe")}, "",
                        {{"tapwell", window.x, window.y}, {"tapwell_corner", 20, 20}});
    ASSERT_TRUE(session.Ready()) << session.Problem();
    WaylandTarget target(session.ClientEnvironment(), KwinSession::DroppedVariables(),
                         {"--app-id", "tapwell_corner", "--size", "400x200", "--focus"});
    ASSERT_TRUE(target.Ready()) << "the Wayland target did not start";
    std::string problem;
    std::unique_ptr<KdeInputOps> user = KdeInputOps::Open(session.Display().c_str(), problem);
    ASSERT_NE(user, nullptr) << problem;
    std::optional<SessionBus> bus = SessionBus::Open(session.BusAddress(), problem);
    ASSERT_TRUE(bus.has_value()) << problem;
    test::TempFolder home;
    home.Write("Settings.ini",
               "[StepCount]\r\n#=3\r\n"
               "[X]\r\n0=0\r\n1=0\r\n2=0\r\n"
               "[Y]\r\n0=0\r\n1=0\r\n2=0\r\n"
               "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\nAutoStart=no\r\n");
    test::ChildOptions options;
    options.quiet = true;
    options.noInput = true;
    options.dropVariablePrefixes = KwinSession::DroppedVariables();
    for (const std::string& variable : session.ClientEnvironment()) {
        if (variable.rfind("QT_QPA_PLATFORM=", 0) != 0) options.environment.push_back(variable);
    }
    options.environment.push_back("TAPWELL_HOME=" + home.Path().string());
    // Started, with the target focused: F12 is registered before the window
    // is made, and KWin gives the window the focus once it is shown, which
    // takes it from the target (its `lostFocus`-th time).
    auto start = [&](test::ChildProcess& program, std::size_t lostFocus) {
        ASSERT_TRUE(program.Started());
        ASSERT_EQ(WaitForShortcut(*bus, CaptureShortcut, {kQtKeyF12}), std::vector<int>{kQtKeyF12});
        const auto isFocusOut = [](const std::string& line) { return line == "FocusOut"; };
        ASSERT_EQ(target.WaitForLines(lostFocus, isFocusOut, 20s).size(), lostFocus)
            << "Tapwell's window did not appear";
        std::this_thread::sleep_for(200ms);
    };
    // The digit's press, with the target focused by a click at `at`, where the pointer then is.
    auto pressOnTarget = [&user](ScreenPoint at, char32_t digit) {
        ASSERT_TRUE(user->SetCursorPos(at.x, at.y));
        ASSERT_TRUE(user->ClickLeft());
        std::this_thread::sleep_for(200ms);
        ASSERT_TRUE(user->SendKeyStrokes({KeyStroke{NamedKey::None, digit}}, true));
        // The digits' poll runs every 10 ms; the overlay answers in some.
        std::this_thread::sleep_for(400ms);
    };
    const std::vector<std::string> three{"KeyPress keysym=3 state=0x0 text=3"};
    {
        test::ChildProcess crashed({TAPWELL_PROGRAM}, options);
        start(crashed, 1);
        test::ChooseEnableHotKeys(*user, window);
        ASSERT_EQ(WaitForShortcut(*bus, DigitThreeShortcut, {kQtKey3}), std::vector<int>{kQtKey3})
            << "the checked item registered no digits";
        crashed.Signal(SIGKILL);
        crashed.Wait();
    }
    EXPECT_EQ(DigitThreeShortcut(*bus), std::vector<int>{kQtKey3}) << "no stale registration to clean up";

    // The target has the focus again before the next program starts.
    ASSERT_TRUE(user->SetCursorPos(200, 100));
    ASSERT_TRUE(user->ClickLeft());
    const auto isFocusIn = [](const std::string& line) { return line == "FocusIn"; };
    ASSERT_GE(target.WaitForLines(2, isFocusIn, 5s).size(), 2U);
    test::ChildProcess program({TAPWELL_PROGRAM}, options);
    start(program, 2);
    EXPECT_EQ(WaitForShortcut(*bus, DigitThreeShortcut, {}), std::vector<int>{}) << "the stale digits stayed";
    pressOnTarget({200, 100}, U'3');
    EXPECT_EQ(target.WaitForLines(1, test::IsKeyLine, 5s), three) << "the digit did not reach the window";

    test::ChooseEnableHotKeys(*user, window);
    pressOnTarget({300, 150}, U'3');
    EXPECT_EQ(target.WaitForLines(0, test::IsKeyLine, 0s), three)
        << "the checked item left the digit to the focused window";

    test::ChooseEnableHotKeys(*user, window);  // unchecked
    EXPECT_EQ(DigitThreeShortcut(*bus), std::vector<int>{});
    pressOnTarget({200, 100}, U'3');
    EXPECT_EQ(target.WaitForLines(2, test::IsKeyLine, 5s), std::vector<std::string>(2, three[0]));

    test::ChooseEnableHotKeys(*user, window);  // checked again
    pressOnTarget({100, 60}, U'2');
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
    // The shortcuts went with the program.
    EXPECT_EQ(DigitThreeShortcut(*bus), std::vector<int>{});
    pressOnTarget({120, 70}, U'3');
    EXPECT_EQ(target.WaitForLines(3, test::IsKeyLine, 5s), std::vector<std::string>(3, three[0]));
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
