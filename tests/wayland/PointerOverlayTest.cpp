// The pointer overlay of the wlroots backend on a headless sway with two
// outputs, the second at scale 2: a capture finds where another client's
// virtual pointer put the pointer, in logical layout coordinates, and the
// overlay is gone by then, so the next click reaches the window below;
// click detection's overlay catches clicks until it ends. The same through
// Tapwell's capture on the real backend (in virtual time for its polls).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SwaySession.h"
#include "helpers/AppFixture.h"
#include "platform/wayland/WlrootsInputOps.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::SwaySession;
using test::WaylandTarget;

// The second output to the right of the first, 1280 x 720 at scale 2: 640 x
// 360 logical pixels. The target window lies on it, from 1400, 100 to 1800, 300.
const std::string kTwoOutputs =
    "output HEADLESS-2 mode 1280x720 position 1280 0 scale 2\n"
    "for_window [app_id=\"tapwell_second\"] floating enable, move absolute position 1400 100, focus";

class PointerOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session.Ready()) << "sway did not start";
        m_target = std::make_unique<WaylandTarget>(
            m_session, std::vector<std::string>{"--app-id", "tapwell_second", "--size", "400x200"});
        ASSERT_TRUE(m_target->Ready()) << "the Wayland target did not start";
        std::string problem;
        // Two clients: one moves the pointer as a user would, the other finds it.
        m_mover = WlrootsInputOps::Open(m_session.Display().c_str(), problem);
        ASSERT_NE(m_mover, nullptr) << problem;
        m_finder = WlrootsInputOps::Open(m_session.Display().c_str(), problem);
        ASSERT_NE(m_finder, nullptr) << problem;
    }

    SwaySession m_session{kTwoOutputs, 2};
    std::unique_ptr<WaylandTarget> m_target;
    std::unique_ptr<WlrootsInputOps> m_mover;
    std::unique_ptr<WlrootsInputOps> m_finder;
};

TEST_F(PointerOverlayTest, ACaptureFindsThePointerOnEitherOutputAndThenTheWindowBelowGetsTheClick) {
    EXPECT_FALSE(m_finder->PointerIsLive());
    // Corners and middles of both outputs; the window's own places last.
    const ScreenPoint places[] = {{0, 0}, {640, 360}, {1279, 719}, {1280, 0}, {1919, 359}, {1500, 200}, {1799, 299}};
    for (const ScreenPoint& place : places) {
        SCOPED_TRACE(std::to_string(place.x) + "," + std::to_string(place.y));
        ASSERT_TRUE(m_mover->SetCursorPos(place.x, place.y));
        EXPECT_EQ(m_finder->PointerForCapture(), std::optional<ScreenPoint>(place));
        EXPECT_FALSE(m_finder->OverlayShown());
        // The place found is the backend's best knowledge from then on.
        EXPECT_EQ(m_finder->GetCursorPos(), place);
    }
    // The pointer stands on the window; the overlay must not take the click.
    ASSERT_TRUE(m_mover->ClickLeft());
    EXPECT_EQ(m_target->WaitForLines(2, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                     "ButtonPress button=1 x=399 y=199",
                                                                     "ButtonRelease button=1 x=399 y=199",
                                                                 }));
}

TEST_F(PointerOverlayTest, ClickDetectionCatchesClicksWithTheirPlacesUntilItEnds) {
    m_finder->CatchClicks(true);
    EXPECT_TRUE(m_finder->OverlayShown());
    // What the finder has heard is asked afresh at every poll, as click detection does.
    auto pressSeen = [this] {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (m_finder->GetAsyncKeyState(kVkLButton) != 0) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    };
    // The last on the window: the click after detection is made without a move.
    const ScreenPoint clicks[] = {{300, 400}, {1500, 200}};
    for (const ScreenPoint& click : clicks) {
        SCOPED_TRACE(std::to_string(click.x) + "," + std::to_string(click.y));
        ASSERT_TRUE(m_mover->SetCursorPos(click.x, click.y));
        ASSERT_TRUE(m_mover->ClickLeft());
        ASSERT_TRUE(pressSeen());
        EXPECT_EQ(m_finder->GetLeftPressPos(), click);
        // While catching, a capture reads the overlay's place without a new one.
        EXPECT_EQ(m_finder->PointerForCapture(), std::optional<ScreenPoint>(click));
        EXPECT_TRUE(m_finder->OverlayShown());
    }
    EXPECT_EQ(m_target->Lines(), std::vector<std::string>{}) << "a caught click reached the window below";
    // The overlay has the keyboard: Escape is heard, and reaches no window.
    ASSERT_TRUE(m_mover->SendKeyStrokes({KeyStroke{NamedKey::Escape}}, true));
    auto escapeSeen = [this] {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (m_finder->GetAsyncKeyState(kVkEscape) != 0) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    };
    EXPECT_TRUE(escapeSeen());
    EXPECT_EQ(m_target->Lines(), std::vector<std::string>{}) << "Escape reached the window below";

    m_finder->CatchClicks(false);
    EXPECT_FALSE(m_finder->OverlayShown());
    ASSERT_TRUE(m_mover->ClickLeft());
    EXPECT_EQ(m_target->WaitForLines(2, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                     "ButtonPress button=1 x=100 y=100",
                                                                     "ButtonRelease button=1 x=100 y=100",
                                                                 }));
    EXPECT_EQ(m_finder->GetAsyncKeyState(kVkLButton), 0) << "a click after detection was caught";
}

// Tapwell itself on the wlroots backend: its polls run in virtual time,
// the desktop is the real one.
class CaptureOnSwayTest : public PointerOverlayTest {
protected:
    void SetUp() override {
        PointerOverlayTest::SetUp();
        if (HasFatalFailure()) return;
        m_app = std::make_unique<Tapwell>(TapwellServices{*m_finder, m_loop, m_dialogs, m_shell, m_system, m_autostart},
                                          m_folder.Path());
        m_window = std::make_unique<test::RecordingWindow>(m_app->State());
        m_app->SetWindowHost(m_window.get());
        test::FillSteps(m_app->EditState(), std::vector<std::vector<std::string>>(3, {"0", "0", "", "", "", ""}));
    }
    std::vector<std::string> Positions() const {
        std::vector<std::string> out;
        for (const Step& s : m_app->State().table->Rows()) out.push_back(s.x + "," + s.y);
        return out;
    }
    // Turns the polls until `done`, giving the compositor real time to answer.
    bool PollUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            m_loop.RunFor(50ms);
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }

    test::TempFolder m_folder;
    VirtualEventLoop m_loop;
    ScriptedDialogs m_dialogs{&m_loop};
    RecordingShell m_shell;
    FakeSystemInfo m_system;
    FakeAutostart m_autostart;
    std::unique_ptr<Tapwell> m_app;
    std::unique_ptr<test::RecordingWindow> m_window;
};

// POS shows that it does not know; a capture asked for directly (as
// "tapwell --capture" asks) fills row after row with where the user put the
// pointer, on either output.
TEST_F(CaptureOnSwayTest, POSSaysUnknownAndACaptureFillsTheRowsWithThePointersPlaces) {
    ASSERT_TRUE(m_mover->SetCursorPos(700, 500));
    m_loop.RunFor(100ms);
    EXPECT_EQ(m_app->State().capture->liveX, kUnknownPosition);
    EXPECT_EQ(m_app->State().capture->liveY, kUnknownPosition);
    EXPECT_FALSE(m_app->State().capture->liveKnown);
    const ScreenPoint places[] = {{1700, 50}, {640, 360}};
    for (const ScreenPoint& place : places) {
        ASSERT_TRUE(m_mover->SetCursorPos(place.x, place.y));
        m_app->CaptureNow();
        m_loop.RunFor(100ms);
    }
    EXPECT_EQ(Positions(), (std::vector<std::string>{"1700,50", "640,360", "0,0"}));
    EXPECT_EQ(m_app->State().capture->liveX, kUnknownPosition) << "the read-out showed a stale place";
    EXPECT_FALSE(m_finder->OverlayShown());
}

// Click detection: each user click lands on the overlay and fills the next
// row with its place; the last row ends detection and the overlay goes.
TEST_F(CaptureOnSwayTest, ClickDetectionFillsEveryRowFromTheUsersClicksThenLetsClicksThrough) {
    m_app->CD_Click();
    ASSERT_TRUE(m_finder->OverlayShown());
    // Over the overlay the pointer is followed, and POS shows it.
    // Sway warped the pointer to the focused target's centre, (1600, 200),
    // when it was mapped: POS may show that first, then the move.
    ASSERT_TRUE(m_mover->SetCursorPos(1600, 250));
    EXPECT_TRUE(PollUntil([&] {
        return m_app->State().capture->liveX == "1600" && m_app->State().capture->liveY == "250";
    })) << m_app->State().capture->liveX
        << "," << m_app->State().capture->liveY;
    EXPECT_TRUE(m_app->State().capture->liveKnown);
    const ScreenPoint clicks[] = {{1500, 200}, {20, 700}, {1799, 299}};
    int filled = 0;
    for (const ScreenPoint& click : clicks) {
        SCOPED_TRACE(std::to_string(click.x) + "," + std::to_string(click.y));
        ASSERT_TRUE(m_mover->SetCursorPos(click.x, click.y));
        ASSERT_TRUE(m_mover->ClickLeft());
        ++filled;
        ASSERT_TRUE(PollUntil([&] {
            return m_app->State().table->Row(filled - 1).x == std::to_string(click.x) &&
                   (filled == 3 || m_app->State().capture->captureRow == filled);
        }));
    }
    EXPECT_EQ(Positions(), (std::vector<std::string>{"1500,200", "20,700", "1799,299"}));
    EXPECT_FALSE(m_app->State().options->clickDetection);
    EXPECT_FALSE(m_finder->OverlayShown());
    // Detection over, POS knows nothing again.
    m_loop.RunFor(100ms);
    EXPECT_EQ(m_app->State().capture->liveX, kUnknownPosition);
    EXPECT_EQ(m_target->Lines(), std::vector<std::string>{}) << "a detected click reached the window below";
    // The pointer stands on the target's far corner.
    ASSERT_TRUE(m_mover->ClickLeft());
    EXPECT_EQ(m_target->WaitForLines(2, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                     "ButtonPress button=1 x=399 y=199",
                                                                     "ButtonRelease button=1 x=399 y=199",
                                                                 }));
}

// Every click lands on the overlay, STOP's too: Escape ends detection, and
// the window below gets neither the clicks nor the key.
TEST_F(CaptureOnSwayTest, EscapeEndsClickDetectionBeforeTheLastRow) {
    m_app->CD_Click();
    ASSERT_TRUE(m_mover->SetCursorPos(1500, 200));
    ASSERT_TRUE(m_mover->ClickLeft());
    ASSERT_TRUE(PollUntil([&] { return m_app->State().capture->captureRow == 1; }));
    ASSERT_TRUE(m_mover->SendKeyStrokes({KeyStroke{NamedKey::Escape}}, true));
    EXPECT_TRUE(PollUntil([&] { return !m_app->State().options->clickDetection; }));
    EXPECT_FALSE(m_finder->OverlayShown());
    EXPECT_EQ(Positions(), (std::vector<std::string>{"1500,200", "0,0", "0,0"}));
    ASSERT_TRUE(m_mover->ClickLeft());
    EXPECT_EQ(m_target->WaitForLines(2, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                     "ButtonPress button=1 x=100 y=100",
                                                                     "ButtonRelease button=1 x=100 y=100",
                                                                 }));
    EXPECT_EQ(m_target->WaitForLines(0, test::IsKeyLine, 0s), std::vector<std::string>{});
}

}  // namespace
}  // namespace tapwell
