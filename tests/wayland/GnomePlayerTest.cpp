// tapwell --play on a headless mutter of the test's own: the factory picks
// the portal backend (mutter's API: no portal runs on the test's bus), and a
// stored table played into a full-screen native Wayland window arrives at
// the right places with the right buttons; of the text, what the keyboard
// map types arrives exactly and the rest is reported with its step.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MutterSession.h"
#include "SwaySession.h"
#include "helpers/OutputLines.h"
#include "helpers/TempFolder.h"
#include "platform/portal/MutterRemoteDesktop.h"
#include "platform/portal/PortalInputOps.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::MutterSession;
using test::WaylandTarget;

// 0.2 s, a left click; no wait, a right click; 0.3 s, a left click and
// "Hé!" typed, whose é the US keyboard map has no key for.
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
    "[TextType]\r\n2=Hé!\r\n"
    "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n";

class GnomePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session.Ready()) << m_session.Problem();
        m_target =
            std::make_unique<WaylandTarget>(m_session.ClientEnvironment(), MutterSession::DroppedVariables(),
                                            std::vector<std::string>{"--fullscreen", "--motion", "--size", "1280x720"});
        ASSERT_TRUE(m_target->Ready()) << "the Wayland target did not start";
        AwaitWindowInPlace();
    }

    // mutter animates the window into place after it shows: a session of the
    // test's own moves the pointer until the target sees it at its screen place.
    void AwaitWindowInPlace() {
        std::string problem;
        std::unique_ptr<MutterRemoteDesktop> remote = MutterRemoteDesktop::Start(m_session.BusAddress(), problem);
        ASSERT_NE(remote, nullptr) << problem;
        PortalInputOps input(std::move(remote), m_session.Display());
        ASSERT_TRUE(input.WarmUp());
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (int probe = 0;; ++probe) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the target's window did not settle";
            ASSERT_TRUE(input.SetCursorPos(200 + probe % 2, 150));
            const std::string expected = "Motion x=" + std::to_string(200 + probe % 2) + " y=150";
            if (!m_target
                     ->WaitForLines(
                         1, [&](const std::string& l) { return l == expected; }, 100ms)
                     .empty())
                break;
        }
    }

    // tapwell with `args`, TAPWELL_BACKEND set to `forced` unless that is empty.
    std::unique_ptr<test::ChildProcess> StartProgram(const std::vector<std::string>& args,
                                                     const std::string& forced = "") {
        test::ChildOptions options;
        options.captureOutput = true;
        options.noInput = true;
        options.errorFile = m_home / "stderr.txt";
        options.dropVariablePrefixes = MutterSession::DroppedVariables();
        options.dropVariablePrefixes.push_back("XDG_CURRENT_DESKTOP=");
        options.environment = m_session.ClientEnvironment();
        options.environment.push_back("TMPDIR=" + m_home.Path().string());
        options.environment.push_back("TAPWELL_HOME=" + m_home.Path().string());
        options.environment.push_back("XDG_CURRENT_DESKTOP=GNOME");
        if (!forced.empty()) options.environment.push_back("TAPWELL_BACKEND=" + forced);
        std::vector<std::string> all{TAPWELL_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        return std::make_unique<test::ChildProcess>(all, options);
    }

    MutterSession m_session;
    std::unique_ptr<WaylandTarget> m_target;
    test::TempFolder m_home;
};

TEST_F(GnomePlayerTest, AStoredTableReachesANativeWaylandWindowAndWhatCannotBeTypedIsReported) {
    m_home.Write("Settings.ini", kThreeSteps);
    std::unique_ptr<test::ChildProcess> player =
        StartProgram({"--play", "--settings", (m_home / "Settings.ini").string()});
    ASSERT_TRUE(player->Started());
    const test::ChildOutcome outcome = player->RunToEnd(30s);
    EXPECT_FALSE(outcome.hung);
    EXPECT_EQ(outcome.status, 0) << outcome.output;

    // Full screen: surface-local places are the screen's.
    EXPECT_EQ(m_target->WaitForLines(6, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                     "ButtonPress button=1 x=300 y=250",
                                                                     "ButtonRelease button=1 x=300 y=250",
                                                                     "ButtonPress button=3 x=700 y=400",
                                                                     "ButtonRelease button=3 x=700 y=400",
                                                                     "ButtonPress button=1 x=150 y=80",
                                                                     "ButtonRelease button=1 x=150 y=80",
                                                                 }));
    // The step's End first, then the text less its é; mutter holds Shift
    // for the characters on the Shift level.
    auto typedKey = [](const std::string& line) {
        return test::IsKeyLine(line) && line.find("keysym=Shift_") == std::string::npos;
    };
    EXPECT_EQ(m_target->WaitForLines(3, typedKey, 5s), (std::vector<std::string>{
                                                           "KeyPress keysym=End state=0x0 text=",
                                                           "KeyPress keysym=H state=0x1 text=H",
                                                           "KeyPress keysym=exclam state=0x1 text=!",
                                                       }));

    const std::vector<std::string> lines = test::OutputLines(outcome.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("input: portal (Wayland): through mutter's remote-desktop API; ", 0), 0u) << lines[0];
    // The user's PipeWire gives the stream's cursor metadata.
    if (CursorStream::Built()) {
        EXPECT_EQ(lines[0].find("live position is unknown"), std::string::npos) << lines[0];
    }
    // The error step's box, on the terminal's error output.
    const std::string errors = m_home.Read("stderr.txt");
    EXPECT_NE(errors.find("Error: Step 3: this desktop has no key for é, so those keys were not typed (1 left out); "
                          "the rest of the text was."),
              std::string::npos)
        << errors;
    const std::regex action(
        R"(step (\d)  planned \d+\.\d{3} s  actual \d+\.\d{3} s  late -?\d+\.\d ms  \((\d+),(\d+)\)  (left|right)  1 click.*)");
    std::vector<std::string> steps;
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_match(line, m, action)) steps.push_back(m[1].str() + " " + m[4].str());
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"1 left", "2 right", "3 left"})) << outcome.output;
    EXPECT_EQ(m_home.Read("Settings.ini"), kThreeSteps);
}

// tapwell --backend names the session and the backend the factory chose by
// itself or was told to; one that the compositor cannot give is refused.
TEST_F(GnomePlayerTest, TapwellBackendNamesThePortalBackendOrWhyNot) {
    const std::string portalLine = R"(session: Wayland \(WAYLAND_DISPLAY=/[^,)]+wayland-0\), desktop GNOME\n)"
                                   R"(input: portal \(Wayland\): through mutter's remote-desktop API; .*)"
                                   R"(Escape, F6 and F12 are not heard.*; Record Steps is off\n)";
    struct Case {
        std::string forced;  // empty: unset
        int status;
        std::string output;  // a pattern of the whole output
    };
    const Case cases[] = {
        {"", 0, portalLine},
        {"portal", 0, portalLine},
        {"wlroots", 1,
         R"(session: Wayland .*\ninput: none: This Wayland compositor does not offer the virtual pointer and )"
         R"(keyboard \(zwlr_virtual_pointer_manager_v1, .*\n)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced);
        std::vector<std::string> args{"--backend"};
        std::unique_ptr<test::ChildProcess> program = StartProgram(args, c.forced);
        ASSERT_TRUE(program->Started());
        const test::ChildOutcome outcome = program->RunToEnd(20s);
        EXPECT_EQ(outcome.status, c.status) << outcome.output;
        EXPECT_TRUE(std::regex_match(outcome.output, std::regex(c.output))) << outcome.output;
    }
}

}  // namespace
}  // namespace tapwell
