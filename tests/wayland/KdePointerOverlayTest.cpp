// The pointer overlay of the kde backend on a headless KWin of the test's
// own: a capture finds where another client's fake input put the pointer,
// and the overlay is gone by then, so the next click reaches the window
// below; click detection's overlay catches clicks, with their places, and
// Escape, until it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KwinSession.h"
#include "SwaySession.h"
#include "platform/wayland/KdeInputOps.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::KwinSession;
using test::WaylandTarget;

// Asks `poll` afresh, as Tapwell's polls do, until it says yes or two seconds passed.
bool Within2s(const std::function<bool()>& poll) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

class KdePointerOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session.Ready()) << m_session.Problem();
        m_target = m_session.FullScreenTarget();
        ASSERT_TRUE(m_target->Ready()) << "the Wayland target did not start";
        std::string problem;
        // Two clients: one moves the pointer as a user would, the other finds it.
        m_mover = KdeInputOps::Open(m_session.Display().c_str(), problem);
        ASSERT_NE(m_mover, nullptr) << problem;
        m_finder = KdeInputOps::Open(m_session.Display().c_str(), problem);
        ASSERT_NE(m_finder, nullptr) << problem;
        ASSERT_TRUE(m_finder->HasOverlay()) << "KWin offers no layer shell";
    }

    KwinSession m_session{{std::filesystem::read_symlink("/proc/self/exe")}};
    std::unique_ptr<WaylandTarget> m_target;
    std::unique_ptr<KdeInputOps> m_mover;
    std::unique_ptr<KdeInputOps> m_finder;
};

TEST_F(KdePointerOverlayTest, ACaptureFindsWhereAnotherClientPutThePointerAndThenTheWindowGetsTheClick) {
    EXPECT_FALSE(m_finder->PointerIsLive());
    // Corners and the middle; the place of the click after last.
    const ScreenPoint places[] = {{0, 0}, {1279, 719}, {640, 360}, {1279, 0}, {417, 233}};
    for (const ScreenPoint& place : places) {
        SCOPED_TRACE(std::to_string(place.x) + "," + std::to_string(place.y));
        ASSERT_TRUE(m_mover->SetCursorPos(place.x, place.y));
        EXPECT_EQ(m_finder->PointerForCapture(), std::optional<ScreenPoint>(place));
        EXPECT_FALSE(m_finder->OverlayShown());
        // The place found is the backend's best knowledge from then on.
        EXPECT_EQ(m_finder->GetCursorPos(), place);
        EXPECT_FALSE(m_finder->PointerIsLive());
    }
    // No move since the last capture: the overlay must not take the click.
    ASSERT_TRUE(m_mover->ClickLeft());
    EXPECT_EQ(m_target->WaitForLines(2, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                     "ButtonPress button=1 x=417 y=233",
                                                                     "ButtonRelease button=1 x=417 y=233",
                                                                 }));
}

TEST_F(KdePointerOverlayTest, ClickDetectionCatchesClicksWithTheirPlacesAndEscapeUntilItEnds) {
    ASSERT_TRUE(m_mover->SetCursorPos(100, 100));
    m_finder->CatchClicks(true);
    EXPECT_TRUE(m_finder->OverlayShown());
    // Over the overlay the pointer is followed live.
    ASSERT_TRUE(m_mover->SetCursorPos(900, 500));
    EXPECT_TRUE(Within2s([&] {
        return m_finder->PointerIsLive() && m_finder->GetCursorPos() == ScreenPoint{900, 500};
    }));
    const ScreenPoint clicks[] = {{300, 400}, {1200, 30}};
    for (const ScreenPoint& click : clicks) {
        SCOPED_TRACE(std::to_string(click.x) + "," + std::to_string(click.y));
        ASSERT_TRUE(m_mover->SetCursorPos(click.x, click.y));
        ASSERT_TRUE(m_mover->ClickLeft());
        ASSERT_TRUE(Within2s([&] { return m_finder->GetAsyncKeyState(kVkLButton) != 0; }));
        EXPECT_EQ(m_finder->GetLeftPressPos(), click);
        EXPECT_TRUE(m_finder->OverlayShown());
    }
    EXPECT_EQ(m_target->Lines(), std::vector<std::string>{}) << "a caught click reached the window below";
    // The overlay has the keyboard: Escape is heard, and reaches no window.
    ASSERT_TRUE(m_mover->SendKeyStrokes({KeyStroke{NamedKey::Escape}}, true));
    EXPECT_TRUE(Within2s([&] { return m_finder->GetAsyncKeyState(kVkEscape) != 0; }));
    EXPECT_EQ(m_target->Lines(), std::vector<std::string>{}) << "Escape reached the window below";

    m_finder->CatchClicks(false);
    EXPECT_FALSE(m_finder->OverlayShown());
    EXPECT_FALSE(m_finder->PointerIsLive());
    ASSERT_TRUE(m_mover->ClickLeft());
    EXPECT_EQ(m_target->WaitForLines(2, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                     "ButtonPress button=1 x=1200 y=30",
                                                                     "ButtonRelease button=1 x=1200 y=30",
                                                                 }));
    EXPECT_EQ(m_finder->GetAsyncKeyState(kVkLButton), 0) << "a click after detection was caught";
}

}  // namespace
}  // namespace tapwell
