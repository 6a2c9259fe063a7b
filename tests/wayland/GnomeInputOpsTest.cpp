// PortalInputOps on a headless mutter of each test's own, through mutter's
// remote-desktop API (the portal's consent dialog has no one to answer it
// here): the input contract, and typing checked by what a native Wayland
// window received.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "MutterSession.h"
#include "SwaySession.h"
#include "helpers/TargetWindow.h"
#include "contracts/InputOpsContract.h"
#include "engine/KeyDescription.h"
#include "platform/portal/MutterRemoteDesktop.h"
#include "platform/portal/PortalInputOps.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using contract::InputOpsContract;
using test::MutterSession;
using test::WaylandTarget;

std::unique_ptr<WaylandTarget> FullScreenTarget(const MutterSession& session, bool motion) {
    std::vector<std::string> options{
        "--fullscreen", "--size", std::to_string(MutterSession::kWidth) + "x" + std::to_string(MutterSession::kHeight)};
    if (motion) options.emplace_back("--motion");
    return std::make_unique<WaylandTarget>(session.ClientEnvironment(), MutterSession::DroppedVariables(), options);
}

// mutter animates a window that appears for a moment after the client sees
// it active: a motion logged by the full-screen target (started with
// --motion) is at its screen place once the window is in place.
bool AwaitWindowInPlace(PortalInputOps& input, const WaylandTarget& target) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    for (int probe = 0; std::chrono::steady_clock::now() < deadline; ++probe) {
        const ScreenPoint at{200 + probe % 2, 150};
        if (!input.SetCursorPos(at.x, at.y)) return false;
        const std::string expected = "Motion x=" + std::to_string(at.x) + " y=" + std::to_string(at.y);
        const std::vector<std::string> seen = target.WaitForLines(
            1, [&](const std::string& line) { return line == expected; }, 100ms);
        if (!seen.empty()) return true;
    }
    return false;
}

std::unique_ptr<PortalInputOps> OpenInput(const MutterSession& session, std::string& problem) {
    std::unique_ptr<MutterRemoteDesktop> remote =
        MutterRemoteDesktop::Start(session.BusAddress(), problem, session.PipeWireSocket());
    if (!remote) return nullptr;
    auto input = std::make_unique<PortalInputOps>(std::move(remote), session.Display());
    if (!input->WarmUp()) {
        problem = "the session did not warm up";
        return nullptr;
    }
    return input;
}

// Wayland tells no client where the pointer is: the other program that sees
// it is the full-screen target, from the moves it receives.
class PortalInputOpsSubject : public contract::InputOpsSubject {
public:
    // From the stream's cursor metadata, where the build reads PipeWire.
    bool FindsThePointer() override { return CursorStream::Built(); }
    PortalInputOpsSubject() {
        if (!m_session.Ready()) return;
        m_target = FullScreenTarget(m_session, true);
        if (!m_target->Ready()) return;
        std::string problem;
        m_input = OpenInput(m_session, problem);
        if (m_input && !AwaitWindowInPlace(*m_input, *m_target)) m_input.reset();
    }
    bool Ready() const { return m_input != nullptr; }

    InputOps& Input() override { return *m_input; }
    // The target's last move, once it is where the backend says it put the
    // pointer or a second has passed (the move may still be on its way).
    ScreenPoint PointerSeenByOthers() override {
        const ScreenPoint expected = m_input->GetCursorPos();
        return m_target->WaitForLastMotion(expected, 1s);
    }
    void Settle() override { std::this_thread::sleep_for(5ms); }

private:
    MutterSession m_session;
    std::unique_ptr<WaylandTarget> m_target;
    std::unique_ptr<PortalInputOps> m_input;
};

INSTANTIATE_TEST_SUITE_P(Portal, InputOpsContract,
                         ::testing::Values(contract::InputOpsBackend{
                             "MutterRemoteDesktop",
                             []() -> std::unique_ptr<contract::InputOpsSubject> {
                                 auto subject = std::make_unique<PortalInputOpsSubject>();
                                 if (!subject->Ready()) return nullptr;
                                 return subject;
                             }}),
                         contract::InputOpsBackendName);

class PortalInputOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session.Ready()) << m_session.Problem();
        m_target = FullScreenTarget(m_session, true);
        ASSERT_TRUE(m_target->Ready()) << "the Wayland target did not start";
        std::string problem;
        m_input = OpenInput(m_session, problem);
        ASSERT_NE(m_input, nullptr) << problem;
        ASSERT_TRUE(AwaitWindowInPlace(*m_input, *m_target)) << "the target's window did not settle";
    }

    // The key lines the target logged for `count` strokes, modifiers left out.
    std::vector<test::LoggedKey> TypedKeys(std::size_t count) {
        std::vector<test::LoggedKey> keys;
        auto isTypedKey = [](const std::string& line) {
            test::LoggedKey key;
            return test::ParseKeyPress(line, key) && !test::IsModifierKeysym(key.keysym);
        };
        for (const std::string& line : m_target->WaitForLines(count, isTypedKey, 10s)) {
            test::LoggedKey key;
            test::ParseKeyPress(line, key);
            keys.push_back(key);
        }
        return keys;
    }

    MutterSession m_session;
    std::unique_ptr<WaylandTarget> m_target;
    std::unique_ptr<PortalInputOps> m_input;
};

TEST_F(PortalInputOpsTest, TheScreenIsTheStreamedMonitor) {
    EXPECT_EQ(m_input->GetScreenSize(), (ScreenSize{MutterSession::kWidth, MutterSession::kHeight}));
}

TEST_F(PortalInputOpsTest, ClicksLandWhereTheyWereAimedWithTheirButton) {
    ASSERT_TRUE(m_input->SetCursorPos(300, 250));
    ASSERT_TRUE(m_input->ClickLeft());
    ASSERT_TRUE(m_input->SetCursorPosForClick(1279, 719));
    ASSERT_TRUE(m_input->ClickRight());
    EXPECT_EQ(m_target->WaitForLines(4, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                     "ButtonPress button=1 x=300 y=250",
                                                                     "ButtonRelease button=1 x=300 y=250",
                                                                     "ButtonPress button=3 x=1279 y=719",
                                                                     "ButtonRelease button=3 x=1279 y=719",
                                                                 }));
}

// Each description as the engine expands it: what the window got (keysym,
// modifier state and text of every key that is no modifier), and what the
// backend says it left out because the compositor's keyboard map (US here)
// has no key for it.
TEST_F(PortalInputOpsTest, WhatTheKeymapTypesArrivesAndTheRestIsReported) {
    struct Case {
        std::string description;
        std::vector<std::string> keysyms;
        std::vector<unsigned int> states;
        std::string text;
        std::string untyped;  // in the key notation
    };
    const Case cases[] = {
        // mutter holds Shift itself for a character on the Shift level.
        {"Hi 5!", {"H", "i", "space", "5", "exclam"}, {1, 0, 0, 0, 1}, "Hi 5!", ""},
        {"+a^b%c",
         {"A", "b", "c"},
         {1, 4, 8},
         "A\x02"
         "c",
         ""},
        {"{ENTER}{TAB}{BACKSPACE}", {"Return", "Tab", "BackSpace"}, {0, 0, 0}, "\r\t\b", ""},
        {"{LEFT}{F5}{HOME}", {"Left", "F5", "Home"}, {0, 0, 0}, "", ""},
        {"é€中😀", {}, {}, "", "é€中😀"},
        {"aé b€", {"a", "space", "b"}, {0, 0, 0}, "a b", "é€"},
    };
    std::size_t typed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(m_input->SendKeyStrokes(ParseKeyDescription(c.description), true), c.untyped.empty());
        EXPECT_EQ(WriteKeyDescription(m_input->TakeUntypedStrokes()), c.untyped);
        EXPECT_EQ(m_input->TakeUntypedStrokes(), std::vector<KeyStroke>{}) << "taken twice";
        typed += c.keysyms.size();
        const std::vector<test::LoggedKey> keys = TypedKeys(typed);
        ASSERT_EQ(keys.size(), typed);
        std::vector<std::string> keysyms;
        std::vector<unsigned int> states;
        std::string text;
        for (std::size_t i = typed - c.keysyms.size(); i < typed; ++i) {
            keysyms.push_back(keys[i].keysym);
            states.push_back(keys[i].state);
            text += keys[i].text;
        }
        EXPECT_EQ(keysyms, c.keysyms);
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(text, c.text);
    }
}

// The pointer's place comes from the stream's cursor metadata: a move that
// another remote-desktop session (the user's hand, here) makes shows in
// GetCursorPos and a capture, and in the player's first line nothing says
// the place is unknown.
TEST(PortalPointerTest, MovesMadeByAnotherSessionShowOnTheStream) {
    if (!CursorStream::Built()) GTEST_SKIP() << "built without PipeWire";
    MutterSession session;
    ASSERT_TRUE(session.Ready()) << session.Problem();
    std::string problem;
    std::unique_ptr<PortalInputOps> input = OpenInput(session, problem);
    ASSERT_NE(input, nullptr) << problem;
    std::unique_ptr<PortalInputOps> user = OpenInput(session, problem);
    ASSERT_NE(user, nullptr) << problem;
    EXPECT_TRUE(input->PointerIsLive());
    EXPECT_EQ(input->Limits().find("live position is unknown"), std::string::npos) << input->Limits();

    const ScreenPoint places[] = {{640, 360}, {17, 703}, {1279, 0}, {0, 719}, {900, 100}};
    for (const ScreenPoint& place : places) {
        SCOPED_TRACE(std::to_string(place.x) + "," + std::to_string(place.y));
        ASSERT_TRUE(user->SetCursorPos(place.x, place.y));
        ScreenPoint seen = input->GetCursorPos();
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (seen != place && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
            seen = input->GetCursorPos();
        }
        EXPECT_EQ(seen, place);
        EXPECT_EQ(input->PointerForCapture(), std::optional<ScreenPoint>(place));
        EXPECT_TRUE(input->PointerIsLive());
    }
}

// Two monitors side by side: mutter's API streams each, the screen spans
// both, clicks reach a window full screen on the second at its own places,
// and the pointer's place comes from whichever stream has it.
TEST(PortalTwoMonitorsTest, ClicksAndThePointersPlaceSpanBothMonitors) {
    MutterSession session(false, 2);
    ASSERT_TRUE(session.Ready()) << session.Problem();
    std::string problem;
    std::unique_ptr<PortalInputOps> input = OpenInput(session, problem);
    ASSERT_NE(input, nullptr) << problem;
    const std::vector<StreamPlace> streams = input->Session().Streams();
    ASSERT_EQ(streams.size(), 2u);
    const int w = MutterSession::kWidth, h = MutterSession::kHeight;
    auto place = [](const StreamPlace& p) {
        return std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.width) + "x" +
               std::to_string(p.height);
    };
    std::vector<std::string> places{place(streams[0]), place(streams[1])};
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<std::string>{"0,0 1280x720", "1280,0 1280x720"}));
    EXPECT_EQ(input->GetScreenSize(), (ScreenSize{2 * w, h}));
    EXPECT_EQ(input->Limits().find("monitor"), std::string::npos) << input->Limits();

    // Full screen on the second monitor: its surface-local places are the
    // screen's less the first monitor's width.
    WaylandTarget target(session.ClientEnvironment(), MutterSession::DroppedVariables(),
                         {"--fullscreen", "--screen-at", std::to_string(w + 10) + ",10", "--motion", "--size",
                          std::to_string(w) + "x" + std::to_string(h)});
    ASSERT_TRUE(target.Ready()) << "the Wayland target did not start";
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    for (int probe = 0;; ++probe) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the target's window did not settle";
        ASSERT_TRUE(input->SetCursorPos(w + 200 + probe % 2, 150));
        const std::string expected = "Motion x=" + std::to_string(200 + probe % 2) + " y=150";
        if (!target
                 .WaitForLines(
                     1, [&](const std::string& l) { return l == expected; }, 100ms)
                 .empty())
            break;
    }
    ASSERT_TRUE(input->SetCursorPos(w + 300, 250));
    ASSERT_TRUE(input->ClickLeft());
    ASSERT_TRUE(input->SetCursorPos(2 * w + 500, h + 500));  // past the corner: its last pixel
    EXPECT_EQ(input->GetCursorPos(), (ScreenPoint{2 * w - 1, h - 1}));
    ASSERT_TRUE(input->ClickRight());
    // Normalised moves span both monitors: three quarters across is the second's middle.
    ASSERT_TRUE(input->MoveAbsolute(65535 * 3 / 4, 65535 / 2));
    EXPECT_EQ(input->GetCursorPos(), (ScreenPoint{w + w / 2, h / 2}));
    ASSERT_TRUE(input->ClickLeft());
    EXPECT_EQ(target.WaitForLines(6, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                  "ButtonPress button=1 x=300 y=250",
                                                                  "ButtonRelease button=1 x=300 y=250",
                                                                  "ButtonPress button=3 x=1279 y=719",
                                                                  "ButtonRelease button=3 x=1279 y=719",
                                                                  "ButtonPress button=1 x=640 y=360",
                                                                  "ButtonRelease button=1 x=640 y=360",
                                                              }));

    if (!CursorStream::Built()) return;
    std::unique_ptr<PortalInputOps> user = OpenInput(session, problem);
    ASSERT_NE(user, nullptr) << problem;
    const ScreenPoint moves[] = {{100, 100}, {1900, 600}, {1279, 719}, {1280, 0}, {2559, 719}, {640, 360}};
    for (const ScreenPoint& move : moves) {
        SCOPED_TRACE(std::to_string(move.x) + "," + std::to_string(move.y));
        ASSERT_TRUE(user->SetCursorPos(move.x, move.y));
        ScreenPoint seen = input->GetCursorPos();
        const auto until = std::chrono::steady_clock::now() + 2s;
        while (seen != move && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(5ms);
            seen = input->GetCursorPos();
        }
        EXPECT_EQ(seen, move);
        EXPECT_EQ(input->PointerForCapture(), std::optional<ScreenPoint>(move));
    }
}

TEST(MutterRemoteDesktopTest, NoMutterOnTheBusIsReported) {
    MutterSession session;  // its bus, with mutter
    ASSERT_TRUE(session.Ready()) << session.Problem();
    test::TempFolder folder;
    std::string problem;
    EXPECT_FALSE(MutterRemoteDesktop::Offered("unix:path=" + (folder / "no-bus").string()));
    EXPECT_EQ(MutterRemoteDesktop::Start("unix:path=" + (folder / "no-bus").string(), problem), nullptr);
    EXPECT_NE(problem.find("cannot reach the session's D-Bus"), std::string::npos) << problem;
    EXPECT_TRUE(MutterRemoteDesktop::Offered(session.BusAddress()));
}

}  // namespace
}  // namespace tapwell
