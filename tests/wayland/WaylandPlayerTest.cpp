// tapwell --play on a headless sway of the test's own: a stored table played
// into a native Wayland window arrives at the window's own places, with the
// right buttons and the exact text.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SwaySession.h"
#include "helpers/TargetWindow.h"
#include "helpers/OutputLines.h"
#include "helpers/TempFolder.h"
#include "platform/wayland/WlrootsInputOps.h"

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

class WaylandPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session.Ready()) << "sway did not start";
        m_target = std::make_unique<WaylandTarget>(
            m_session, std::vector<std::string>{"--app-id", "tapwell_placed", "--size", "800x500"});
        ASSERT_TRUE(m_target->Ready()) << "the Wayland target did not start";
    }

    std::unique_ptr<test::ChildProcess> StartPlayer(const std::string& settings) {
        m_home.Write("Settings.ini", settings);
        test::ChildOptions options;
        options.captureOutput = true;
        options.noInput = true;
        options.dropVariablePrefixes = SwaySession::DroppedVariables();
        options.environment = m_session.ClientEnvironment();
        options.environment.push_back("TMPDIR=" + m_home.Path().string());
        return std::make_unique<test::ChildProcess>(
            std::vector<std::string>{TAPWELL_PROGRAM, "--play", "--settings", (m_home / "Settings.ini").string()},
            options);
    }

    SwaySession m_session{kPlacedRule};
    std::unique_ptr<WaylandTarget> m_target;
    test::TempFolder m_home;
};

TEST_F(WaylandPlayerTest, AStoredTableReachesANativeWaylandWindowExactly) {
    std::unique_ptr<test::ChildProcess> player = StartPlayer(kThreeSteps);
    ASSERT_TRUE(player->Started());
    const test::ChildOutcome outcome = player->RunToEnd(30s);
    EXPECT_FALSE(outcome.hung);
    EXPECT_EQ(outcome.status, 0) << outcome.output;

    // Surface-local: the layout's place less the window's (100, 50).
    EXPECT_EQ(m_target->WaitForLines(6, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                     "ButtonPress button=1 x=200 y=200",
                                                                     "ButtonRelease button=1 x=200 y=200",
                                                                     "ButtonPress button=3 x=600 y=350",
                                                                     "ButtonRelease button=3 x=600 y=350",
                                                                     "ButtonPress button=1 x=50 y=30",
                                                                     "ButtonRelease button=1 x=50 y=30",
                                                                 }));
    // The step's End first, as on every desktop, then its text.
    EXPECT_EQ(m_target->WaitForLines(5, test::IsKeyLine, 5s), (std::vector<std::string>{
                                                                  "KeyPress keysym=End state=0x0 text=",
                                                                  "KeyPress keysym=eacute state=0x0 text=é",
                                                                  "KeyPress keysym=U20AC state=0x0 text=€",
                                                                  "KeyPress keysym=U4E2D state=0x0 text=中",
                                                                  "KeyPress keysym=U0001F600 state=0x0 text=😀",
                                                              }));

    // The backend and what it cannot do come first, then the actions.
    const std::vector<std::string> lines = test::OutputLines(outcome.output);
    ASSERT_EQ(lines.size(), 5u) << outcome.output;
    EXPECT_EQ(lines[0],
              "input: wlroots (Wayland): the pointer's live position is unknown (the last one set is used); "
              "Escape and F6 act through sway's key bindings during a run; F12 and the digits are not heard; "
              "Record Steps is off");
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
    EXPECT_EQ(m_home.Read("Settings.ini"), kThreeSteps);
}

// Escape pressed on another client's virtual keyboard reaches the run through
// sway's binding; once the run is over, Escape is the focused window's again.
// F12 the player never takes: it captures nothing.
TEST_F(WaylandPlayerTest, EscapeFromAnotherKeyboardStopsALongWaitAndIsGivenBackAfter) {
    std::string settings = kThreeSteps;
    settings.replace(settings.find("0=0.2"), 5, "0=60");
    std::unique_ptr<test::ChildProcess> player = StartPlayer(settings);
    ASSERT_TRUE(player->Started());
    std::string first;
    ASSERT_TRUE(player->ReadLine(first, 20s));
    EXPECT_EQ(first.rfind("input: wlroots (Wayland): ", 0), 0u) << first;
    std::string problem;
    std::unique_ptr<WlrootsInputOps> other = WlrootsInputOps::Open(m_session.Display().c_str(), problem);
    ASSERT_NE(other, nullptr) << problem;
    // Well into the first wait, whose run has bound the key by now.
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(other->SendKeyStrokes({KeyStroke{NamedKey::F12}}, true));
    const std::vector<std::string> f12{"KeyPress keysym=F12 state=0x0 text="};
    EXPECT_EQ(m_target->WaitForLines(1, test::IsKeyLine, 5s), f12);
    const std::vector<KeyStroke> escape{KeyStroke{NamedKey::Escape}};
    ASSERT_TRUE(other->SendKeyStrokes(escape, true));
    const test::ChildOutcome outcome = player->RunToEnd(10s);
    EXPECT_FALSE(outcome.hung) << "Escape did not stop the wait";
    EXPECT_EQ(outcome.status, 130);
    EXPECT_TRUE(std::regex_match(outcome.output, std::regex(R"(0 actions, 0 clicks, total \d+\.\d{3} s\n)")))
        << outcome.output;
    EXPECT_EQ(m_target->Lines(), f12) << "the binding let Escape through, or a click came";

    ASSERT_TRUE(other->SendKeyStrokes(escape, true));
    EXPECT_EQ(m_target->WaitForLines(2, test::IsKeyLine, 5s),
              (std::vector<std::string>{f12[0], "KeyPress keysym=Escape state=0x0 text=\\x1b"}));
}

// Without a terminal F6 holds the run until F6 comes again, both through
// sway's binding.
TEST_F(WaylandPlayerTest, F6FromAnotherKeyboardHoldsTheRunUntilF6Again) {
    // 0.2 s and a click; 2 s and a click.
    std::string settings = kThreeSteps;
    settings.replace(settings.find("1=0\r\n2=0.3"), 3, "1=2");
    settings.replace(settings.find("#=3"), 3, "#=2");
    std::unique_ptr<test::ChildProcess> player = StartPlayer(settings);
    ASSERT_TRUE(player->Started());
    std::string problem;
    std::unique_ptr<WlrootsInputOps> other = WlrootsInputOps::Open(m_session.Display().c_str(), problem);
    ASSERT_NE(other, nullptr) << problem;
    std::string line;
    ASSERT_TRUE(player->ReadLine(line, 20s));  // the backend
    ASSERT_TRUE(player->ReadLine(line, 20s));  // the first step
    const std::vector<KeyStroke> f6{KeyStroke{NamedKey::F6}};
    ASSERT_TRUE(other->SendKeyStrokes(f6, true));
    // Past the second step's time, and nothing more came.
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(m_target->WaitForLines(0, test::IsButtonLine, 0s).size(), 2u) << "the run went on while paused";
    ASSERT_TRUE(other->SendKeyStrokes(f6, true));
    const test::ChildOutcome outcome = player->RunToEnd(10s);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(m_target->WaitForLines(4, test::IsButtonLine, 5s).size(), 4u);
    EXPECT_TRUE(std::regex_search(outcome.output,
                                  std::regex(R"(step 2  planned .* paused \d+\.\d{3} s  \(700,400\)  right  1 click)")))
        << outcome.output;
}

// tapwell --backend (what tapcheck shows before it starts tapwell) names the
// Wayland session and the backend it gives, with what that cannot do.
// One step of 10,000 clicks: every one reaches the window, and the window
// stays connected. The compositor queues each click's events for the window
// under the pointer and cuts off a window that does not read them in time.
TEST_F(WaylandPlayerTest, ABurstOfTenThousandClicksReachesTheWindowWholeAndLeavesItConnected) {
    const std::string burst =
        "[StepCount]\r\n#=1\r\n[Clicks]\r\nTotal#=0\r\n[X]\r\n0=300\r\n[Y]\r\n0=250\r\n"
        "[MIN]\r\n0=0\r\n[SEC]\r\n0=0\r\n[#]\r\n0=10000\r\n[L]\r\n0=0\r\n[RLClick]\r\n0=0\r\n"
        "[TextSendEnabled]\r\n0=0\r\n[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n";
    std::unique_ptr<test::ChildProcess> player = StartPlayer(burst);
    ASSERT_TRUE(player->Started());
    const test::ChildOutcome outcome = player->RunToEnd(60s);
    EXPECT_FALSE(outcome.hung);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    const std::vector<std::string> lines = m_target->WaitForLines(20000, test::IsButtonLine, 20s);
    ASSERT_EQ(lines.size(), 20000u) << "the window received only part of the burst";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i], i % 2 == 0 ? "ButtonPress button=1 x=200 y=200" : "ButtonRelease button=1 x=200 y=200")
            << "line " << i;
    }
    // Still there: a click after the burst arrives too.
    std::string problem;
    std::unique_ptr<WlrootsInputOps> other = WlrootsInputOps::Open(m_session.Display().c_str(), problem);
    ASSERT_NE(other, nullptr) << problem;
    ASSERT_TRUE(other->SetCursorPos(310, 260));
    ASSERT_TRUE(other->ClickLeft());
    EXPECT_EQ(m_target->WaitForLines(20002, test::IsButtonLine, 5s).size(), 20002u)
        << "the compositor cut the window off";
}

TEST(WaylandBackendLine, TapwellBackendNamesTheSessionAndTheWlrootsBackend) {
    SwaySession session;
    ASSERT_TRUE(session.Ready()) << "sway did not start";
    test::ChildOptions options;
    options.captureOutput = true;
    options.noInput = true;
    options.dropVariablePrefixes = SwaySession::DroppedVariables();
    options.dropVariablePrefixes.push_back("DISPLAY=");
    options.dropVariablePrefixes.push_back("XDG_CURRENT_DESKTOP=");
    options.environment = session.ClientEnvironment();
    options.environment.push_back("XDG_CURRENT_DESKTOP=sway");
    test::ChildProcess program({TAPWELL_PROGRAM, "--backend"}, options);
    ASSERT_TRUE(program.Started());
    const test::ChildOutcome outcome = program.RunToEnd(20s);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(std::regex_match(outcome.output,
                                 std::regex(R"(session: Wayland \(WAYLAND_DISPLAY=/[^,)]+wayland-\d+\), desktop sway\n)"
                                            R"(input: wlroots \(Wayland\): .+\n)")))
        << outcome.output;
}

}  // namespace
}  // namespace tapwell
