// tapwell --play on a headless KWin of the test's own: a stored table
// played into a native, full-screen Wayland window arrives at the right
// places with the right buttons, the layout's characters typed and the
// others pasted.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KwinSession.h"
#include "SwaySession.h"
#include "helpers/TargetWindow.h"
#include "engine/KeyStroke.h"
#include "helpers/OutputLines.h"
#include "helpers/TempFolder.h"
#include "platform/wayland/KdeInputOps.h"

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

class KdePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session.Ready()) << m_session.Problem();
        m_target = m_session.FullScreenTarget();
        ASSERT_TRUE(m_target->Ready()) << "the Wayland target did not start";
    }

    std::unique_ptr<test::ChildProcess> StartPlayer(const std::string& settings) {
        m_home.Write("Settings.ini", settings);
        test::ChildOptions options;
        options.captureOutput = true;
        options.errorsToOutput = true;  // the error step's report
        options.noInput = true;
        options.dropVariablePrefixes = KwinSession::DroppedVariables();
        options.environment = m_session.ClientEnvironment();
        options.environment.push_back("TMPDIR=" + m_home.Path().string());
        return std::make_unique<test::ChildProcess>(
            std::vector<std::string>{TAPWELL_PROGRAM, "--play", "--settings", (m_home / "Settings.ini").string()},
            options);
    }

    // tapwell, and this program for the keys a test presses as another client.
    KwinSession m_session{{TAPWELL_PROGRAM, std::filesystem::read_symlink("/proc/self/exe")}};
    std::unique_ptr<WaylandTarget> m_target;
    test::TempFolder m_home;
};

TEST_F(KdePlayerTest, AStoredTableReachesAFullScreenWindowOnKwin) {
    std::unique_ptr<test::ChildProcess> started = StartPlayer(kThreeSteps);
    test::ChildProcess& player = *started;
    ASSERT_TRUE(player.Started());
    const test::ChildOutcome outcome = player.RunToEnd(30s);
    EXPECT_FALSE(outcome.hung);

    // Full screen: the window's places are the screen's.
    EXPECT_EQ(m_target->WaitForLines(6, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                     "ButtonPress button=1 x=300 y=250",
                                                                     "ButtonRelease button=1 x=300 y=250",
                                                                     "ButtonPress button=3 x=700 y=400",
                                                                     "ButtonRelease button=3 x=700 y=400",
                                                                     "ButtonPress button=1 x=150 y=80",
                                                                     "ButtonRelease button=1 x=150 y=80",
                                                                 }));
    // The step's End, then the text but for the character the layout lacks.
    // The step's End, then the text, its "ö" pasted.
    auto isTypedOrPasted = [](const std::string& line) {
        test::LoggedKey key;
        return line.rfind("Paste ", 0) == 0 || (test::ParseKeyPress(line, key) && !test::IsModifierKeysym(key.keysym));
    };
    EXPECT_EQ(m_target->WaitForLines(11, isTypedOrPasted, 5s), (std::vector<std::string>{
                                                                   "KeyPress keysym=End state=0x0 text=",
                                                                   "KeyPress keysym=H state=0x1 text=H",
                                                                   "KeyPress keysym=i state=0x0 text=i",
                                                                   "KeyPress keysym=space state=0x0 text= ",
                                                                   "KeyPress keysym=w state=0x0 text=w",
                                                                   "KeyPress keysym=v state=0x4 text=\\x16",
                                                                   "Paste text=ö",
                                                                   "KeyPress keysym=r state=0x0 text=r",
                                                                   "KeyPress keysym=l state=0x0 text=l",
                                                                   "KeyPress keysym=d state=0x0 text=d",
                                                                   "KeyPress keysym=exclam state=0x1 text=!",
                                                               }));

    // The backend and what it cannot do first; nothing is reported missing.
    const std::vector<std::string> lines = test::OutputLines(outcome.output);
    ASSERT_GE(lines.size(), 5u) << outcome.output;
    EXPECT_EQ(lines[0],
              "input: kde (Wayland): the pointer's live position is unknown (the last one set is used); Escape and "
              "F6 act through KDE's global shortcuts during a run; F12 and the digits are not heard; characters the "
              "keyboard layout lacks are pasted (Ctrl+V), the clipboard put back after; Record Steps is off");
    EXPECT_EQ(outcome.output.find("Error"), std::string::npos) << outcome.output;
    const std::regex action(
        R"(step (\d)  planned \d+\.\d{3} s  actual \d+\.\d{3} s  late -?\d+\.\d ms  \((\d+),(\d+)\)  (left|right)  1 click(.*))");
    const char* expected[3][5] = {{"1", "300", "250", "left", ""},
                                  {"2", "700", "400", "right", ""},
                                  {"3", "150", "80", "left", "  typed 9 characters"}};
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
    EXPECT_EQ(m_home.Read("Settings.ini"), kThreeSteps);
}

// Escape pressed through another client's fake input is KWin's shortcut
// during the run and stops its long wait; after the run it is the focused
// window's again.
TEST_F(KdePlayerTest, EscapeFromAnotherClientStopsALongWaitAndIsGivenBackAfter) {
    std::string settings = kThreeSteps;
    settings.replace(settings.find("0=0.2"), 5, "0=60");
    std::unique_ptr<test::ChildProcess> player = StartPlayer(settings);
    ASSERT_TRUE(player->Started());
    std::string first;
    ASSERT_TRUE(player->ReadLine(first, 20s));
    EXPECT_EQ(first.rfind("input: kde (Wayland): ", 0), 0u) << first;
    std::string problem;
    std::unique_ptr<KdeInputOps> other = KdeInputOps::Open(m_session.Display().c_str(), problem);
    ASSERT_NE(other, nullptr) << problem;
    // Well into the first wait, whose run has registered the shortcut by now.
    std::this_thread::sleep_for(1s);
    const std::vector<KeyStroke> escape{KeyStroke{NamedKey::Escape}};
    ASSERT_TRUE(other->SendKeyStrokes(escape, true));
    const test::ChildOutcome outcome = player->RunToEnd(10s);
    EXPECT_FALSE(outcome.hung) << "Escape did not stop the wait";
    EXPECT_EQ(outcome.status, 130);
    EXPECT_TRUE(std::regex_search(outcome.output, std::regex(R"((^|\n)0 actions, 0 clicks, total \d+\.\d{3} s\n)")))
        << outcome.output;
    EXPECT_NE(outcome.output.find("tapwell: Stopped by Escape.\n"), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("step "), std::string::npos) << outcome.output;
    EXPECT_EQ(m_target->Lines(), std::vector<std::string>{}) << "the shortcut let Escape through, or a click came";

    ASSERT_TRUE(other->SendKeyStrokes(escape, true));
    EXPECT_EQ(m_target->WaitForLines(1, test::IsKeyLine, 5s),
              std::vector<std::string>{"KeyPress keysym=Escape state=0x0 text=\\x1b"});
}

// A run killed on the spot leaves its shortcuts with KWin, which then keeps
// Escape from every window; the next run removes them, and once it is over
// Escape is the focused window's again.
TEST_F(KdePlayerTest, TheShortcutsACrashedRunLeftAreClearedByTheNextRun) {
    std::string settings = kThreeSteps;
    settings.replace(settings.find("0=0.2"), 5, "0=60");
    std::unique_ptr<test::ChildProcess> crashed = StartPlayer(settings);
    ASSERT_TRUE(crashed->Started());
    std::string first;
    ASSERT_TRUE(crashed->ReadLine(first, 20s));
    std::this_thread::sleep_for(1s);  // the run has registered them by now
    crashed->Signal(SIGKILL);
    crashed->RunToEnd(5s);

    std::string problem;
    std::unique_ptr<KdeInputOps> other = KdeInputOps::Open(m_session.Display().c_str(), problem);
    ASSERT_NE(other, nullptr) << problem;
    const std::vector<KeyStroke> escape{KeyStroke{NamedKey::Escape}};
    ASSERT_TRUE(other->SendKeyStrokes(escape, true));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(m_target->WaitForLines(0, test::IsKeyLine, 0s), std::vector<std::string>{})
        << "KWin gave Escape to the window although the crashed run's shortcut was left";

    std::unique_ptr<test::ChildProcess> next = StartPlayer(kThreeSteps);
    const test::ChildOutcome outcome = next->RunToEnd(30s);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    const std::size_t keysBefore = m_target->WaitForLines(0, test::IsKeyLine, 0s).size();
    ASSERT_TRUE(other->SendKeyStrokes(escape, true));
    const std::vector<std::string> keys = m_target->WaitForLines(keysBefore + 1, test::IsKeyLine, 5s);
    ASSERT_EQ(keys.size(), keysBefore + 1);
    EXPECT_EQ(keys.back(), "KeyPress keysym=Escape state=0x0 text=\\x1b");
}

// Without KWin's shortcut service (no session bus at all, or a bus where
// none runs) the first line says that no key stops or pauses a run and
// names the commands that do; tapwell --stop then ends a 60 s wait.
TEST_F(KdePlayerTest, WithoutTheShortcutServiceTheFirstLineNamesTapwellStopWhichStopsTheRun) {
    const std::string expected =
        "input: kde (Wayland): the pointer's live position is unknown (the last one set is used); Escape, F6 and F12 "
        "are not heard (KDE's global shortcut service, org.kde.kglobalaccel, is not on the session bus): tapwell "
        "--stop stops a run, tapwell --pause pauses it; characters the keyboard layout lacks are pasted (Ctrl+V), "
        "the clipboard put back after; Record Steps is off";
    // A bus of its own, where no shortcut service runs (Debian's session
    // bus could start kglobalaccel5's own daemon, which takes no keys on
    // Wayland: it is not asked).
    test::ChildOptions busOptions;
    busOptions.captureOutput = true;
    busOptions.quiet = true;
    busOptions.noInput = true;
    test::ChildProcess otherBus({"dbus-daemon", "--session", "--nofork", "--print-address"}, busOptions);
    std::string otherAddress;
    ASSERT_TRUE(otherBus.ReadLine(otherAddress, 10s) && !otherAddress.empty());
    const std::string buses[] = {"", otherAddress};
    std::string settings = kThreeSteps;
    settings.replace(settings.find("0=0.2"), 5, "0=60");
    for (const std::string& bus : buses) {
        SCOPED_TRACE(bus.empty() ? "no session bus" : "a bus without the service");
        m_home.Write("Settings.ini", settings);
        test::ChildOptions options;
        options.captureOutput = true;
        options.errorsToOutput = true;
        options.noInput = true;
        options.dropVariablePrefixes = KwinSession::DroppedVariables();
        for (const std::string& variable : m_session.ClientEnvironment()) {
            if (variable.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0) options.environment.push_back(variable);
        }
        options.environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + (bus.empty() ? "unix:path=/nonexistent" : bus));
        options.environment.push_back("TMPDIR=" + m_home.Path().string());
        test::ChildProcess player(
            std::vector<std::string>{TAPWELL_PROGRAM, "--play", "--settings", (m_home / "Settings.ini").string()},
            options);
        ASSERT_TRUE(player.Started());
        std::string first;
        ASSERT_TRUE(player.ReadLine(first, 20s));
        EXPECT_EQ(first, expected);

        test::ChildOptions commandOptions = options;
        commandOptions.captureOutput = false;
        commandOptions.errorsToOutput = false;
        commandOptions.quiet = true;
        bool taken = false;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!taken && std::chrono::steady_clock::now() < deadline) {
            test::ChildProcess stop({TAPWELL_PROGRAM, "--stop"}, commandOptions);
            taken = stop.RunToEnd(10s).status == 0;
            if (!taken) std::this_thread::sleep_for(100ms);
        }
        EXPECT_TRUE(taken) << "the player did not take tapwell --stop";
        const test::ChildOutcome outcome = player.RunToEnd(10s);
        EXPECT_FALSE(outcome.hung) << "tapwell --stop did not end the wait";
        EXPECT_EQ(outcome.status, 130) << outcome.output;
        EXPECT_EQ(outcome.output.find("step "), std::string::npos) << outcome.output;
        // Said once, in the first line, and nowhere else.
        EXPECT_EQ(outcome.output.find("org.kde.kglobalaccel"), std::string::npos) << outcome.output;
    }
    EXPECT_EQ(m_target->Lines(), std::vector<std::string>{}) << "a click came";
}

// tapwell --backend names the session and the kde backend, chosen by the
// session or forced; one that KWin cannot give is refused.
TEST_F(KdePlayerTest, TapwellBackendNamesTheKdeBackendOrWhyNot) {
    const std::string kdeLine = R"(session: Wayland \(WAYLAND_DISPLAY=[^)]+\)[^\n]*\n)"
                                R"(input: kde \(Wayland\): the pointer's live position is unknown .*; Record Steps )"
                                R"(is off\n)";
    struct Case {
        std::string forced;  // empty: unset
        int status;
        std::string output;  // a pattern of the whole output
    };
    const Case cases[] = {
        {"", 0, kdeLine},
        {"kde", 0, kdeLine},
        {"wlroots", 1,
         R"(session: Wayland .*\ninput: none: This Wayland compositor does not offer the virtual pointer and )"
         R"(keyboard \(zwlr_virtual_pointer_manager_v1, .*\n)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced);
        test::ChildOptions options;
        options.captureOutput = true;
        options.noInput = true;
        options.dropVariablePrefixes = KwinSession::DroppedVariables();
        options.dropVariablePrefixes.push_back("TAPWELL_BACKEND=");
        options.errorFile = m_home / "stderr.txt";
        options.environment = m_session.ClientEnvironment();
        if (!c.forced.empty()) options.environment.push_back("TAPWELL_BACKEND=" + c.forced);
        test::ChildProcess program(std::vector<std::string>{TAPWELL_PROGRAM, "--backend"}, options);
        ASSERT_TRUE(program.Started());
        const test::ChildOutcome outcome = program.RunToEnd(20s);
        EXPECT_EQ(outcome.status, c.status) << outcome.output;
        EXPECT_TRUE(std::regex_match(outcome.output, std::regex(c.output))) << outcome.output;
    }
}

}  // namespace
}  // namespace tapwell
