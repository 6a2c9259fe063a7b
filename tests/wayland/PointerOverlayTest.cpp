// The pointer overlay of the wlroots backend on a headless sway with two
// outputs, the second at scale 2: a capture finds where another client's
// virtual pointer put the pointer, in logical layout coordinates, and the
// overlay is gone by then, so the next click reaches the window below;
// click detection's overlay catches clicks until it ends.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "SwaySession.h"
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

    m_finder->CatchClicks(false);
    EXPECT_FALSE(m_finder->OverlayShown());
    ASSERT_TRUE(m_mover->ClickLeft());
    EXPECT_EQ(m_target->WaitForLines(2, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                     "ButtonPress button=1 x=100 y=100",
                                                                     "ButtonRelease button=1 x=100 y=100",
                                                                 }));
    EXPECT_EQ(m_finder->GetAsyncKeyState(kVkLButton), 0) << "a click after detection was caught";
}

}  // namespace
}  // namespace tapwell
