#include "contracts/InputOpsContract.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace tapwell::contract {

using namespace std::chrono_literals;

std::string InputOpsBackendName(const ::testing::TestParamInfo<InputOpsBackend>& info) { return info.param.name; }

// Each test program instantiates the contracts of the backends it has.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(InputOpsContract);

namespace {

::testing::Message Where(const ScreenPoint& p) { return ::testing::Message() << "(" << p.x << ", " << p.y << ")"; }

}  // namespace

void InputOpsContract::SetUp() {
    m_subject = GetParam().make();
    ASSERT_NE(m_subject, nullptr);
}

std::uint16_t InputOpsContract::PollKeyState(int virtualKey, const std::function<bool(std::uint16_t)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    for (;;) {
        const std::uint16_t state = Input().GetAsyncKeyState(virtualKey);
        if (done(state) || std::chrono::steady_clock::now() >= deadline) return state;
        Subject().Settle();
    }
}

TEST_P(InputOpsContract, TheScreenHasASize) {
    const ScreenSize size = Input().GetScreenSize();
    EXPECT_GT(size.width, 1);
    EXPECT_GT(size.height, 1);
    EXPECT_EQ(Input().GetScreenSize(), size);
}

TEST_P(InputOpsContract, ThePointerGoesWhereItIsSetAndIsReadBack) {
    const ScreenSize size = Input().GetScreenSize();
    const ScreenPoint points[] = {
        {0, 0}, {size.width - 1, size.height - 1}, {size.width / 2, size.height / 3}, {1, size.height - 2}, {77, 5}};
    for (const ScreenPoint& point : points) {
        SCOPED_TRACE(Where(point));
        ASSERT_TRUE(Input().SetCursorPos(point.x, point.y));
        EXPECT_EQ(Input().GetCursorPos(), point);
        EXPECT_EQ(Subject().PointerSeenByOthers(), point);
    }
}

// A capture finds the pointer where it stands, whether the desktop reads it
// live or has to find it out; a desktop that can do neither finds nothing
// and does not call its pointer live.
TEST_P(InputOpsContract, ACaptureFindsThePointerWhereItWasSet) {
    const ScreenSize size = Input().GetScreenSize();
    const ScreenPoint points[] = {{size.width / 3, size.height / 2}, {size.width - 1, 0}, {3, size.height - 1}};
    const bool finds = Subject().FindsThePointer();
    if (!finds) {
        EXPECT_FALSE(Input().PointerIsLive());
    }
    for (const ScreenPoint& point : points) {
        SCOPED_TRACE(Where(point));
        ASSERT_TRUE(Input().SetCursorPos(point.x, point.y));
        EXPECT_EQ(Input().PointerForCapture(), finds ? std::optional<ScreenPoint>(point) : std::nullopt);
    }
}

// Far positions land on the nearest edge, never wrap round to the other side.
TEST_P(InputOpsContract, PositionsPastTheScreenStopAtItsEdge) {
    const ScreenSize size = Input().GetScreenSize();
    const int right = size.width - 1, bottom = size.height - 1;
    const std::pair<ScreenPoint, ScreenPoint> cases[] = {
        {{size.width, 10}, {right, 10}},
        {{size.width + 500, 300}, {right, 300}},
        {{32768, 20}, {right, 20}},
        {{66135, 10}, {right, 10}},
        {{65536, 65536}, {right, bottom}},
        {{-1, 5}, {0, 5}},
        {{-32769, 5}, {0, 5}},
        {{20, 100000}, {20, bottom}},
        {{-70000, -70000}, {0, 0}},
    };
    for (const auto& [asked, landed] : cases) {
        SCOPED_TRACE(Where(asked));
        ASSERT_TRUE(Input().SetCursorPos(asked.x, asked.y));
        EXPECT_EQ(Input().GetCursorPos(), landed);
        EXPECT_EQ(Subject().PointerSeenByOthers(), landed);
    }
}

// The normalised range 0..65535 spans the screen; the engine aims at pixel p
// with nearest(p * 65535 / extent), and a glide ends within a pixel of it.
TEST_P(InputOpsContract, AnAbsoluteMoveSpansTheScreenAndStaysOnIt) {
    const ScreenSize size = Input().GetScreenSize();
    auto normalise = [](int pixel, int extent) {
        return static_cast<std::int32_t>(std::nearbyint(pixel * 65535.0 / extent));
    };
    const ScreenPoint pixels[] = {{0, 0},
                                  {1, 1},
                                  {100, 40},
                                  {size.width / 2, size.height / 2},
                                  {size.width - 2, size.height - 2},
                                  {size.width - 1, size.height - 1}};
    for (const ScreenPoint& pixel : pixels) {
        SCOPED_TRACE(Where(pixel));
        ASSERT_TRUE(Input().MoveAbsolute(normalise(pixel.x, size.width), normalise(pixel.y, size.height)));
        Subject().Settle();
        const ScreenPoint at = Input().GetCursorPos();
        EXPECT_NEAR(at.x, pixel.x, 1);
        EXPECT_NEAR(at.y, pixel.y, 1);
    }
    const std::pair<ScreenPoint, ScreenPoint> edges[] = {
        {{0, 0}, {0, 0}},
        {{65535, 65535}, {size.width - 1, size.height - 1}},
        {{-500, 70000}, {0, size.height - 1}},
        {{100000, -1}, {size.width - 1, 0}},
    };
    for (const auto& [normalised, landed] : edges) {
        SCOPED_TRACE(Where(normalised));
        ASSERT_TRUE(Input().MoveAbsolute(normalised.x, normalised.y));
        Subject().Settle();
        EXPECT_EQ(Input().GetCursorPos(), landed);
        EXPECT_EQ(Subject().PointerSeenByOthers(), landed);
    }
}

// The program's own clicks count as presses of their button, as the user's do.
TEST_P(InputOpsContract, AClickShowsOnceAsPressedSinceThePreviousQuery) {
    const std::pair<std::function<bool(InputOps&)>, int> clicks[] = {
        {[](InputOps& input) { return input.ClickLeft(); }, kVkLButton},
        {[](InputOps& input) { return input.ClickRight(); }, kVkRButton},
    };
    for (const auto& [click, vk] : clicks) {
        SCOPED_TRACE(vk);
        ASSERT_TRUE(Input().SetCursorPos(40, 30));
        ASSERT_TRUE(click(Input()));
        // The release may still be on its way at the first poll: the button may show down once.
        const std::uint16_t pressed = PollKeyState(vk, [](std::uint16_t s) { return s != 0; });
        EXPECT_TRUE(pressed & kKeyPressedSinceLastQuery) << pressed;
        EXPECT_EQ(PollKeyState(vk, [](std::uint16_t s) { return !(s & kKeyDownNow); }), 0);
    }
}

TEST_P(InputOpsContract, CodesOutsideTheKeyRangeReportNothing) {
    for (int vk : {-1, 256, 100000}) {
        SCOPED_TRACE(vk);
        EXPECT_EQ(Input().GetAsyncKeyState(vk), 0);
    }
}

// Click detection stores where the button went down, not where the pointer
// went after; the program's own clicks are presses too.
TEST_P(InputOpsContract, TheLeftPressPositionOutlivesTheMovesAfterIt) {
    ASSERT_TRUE(Input().SetCursorPos(130, 120));
    ASSERT_TRUE(Input().ClickLeft());
    PollKeyState(kVkLButton, [](std::uint16_t s) { return s != 0; });
    ASSERT_TRUE(Input().SetCursorPos(300, 230));
    Subject().Settle();
    EXPECT_EQ(Input().GetCursorPos(), (ScreenPoint{300, 230}));
    EXPECT_EQ(Input().GetLeftPressPos(), (ScreenPoint{130, 120}));
}

// A move for a click goes out with the click, or when what is held is sent.
TEST_P(InputOpsContract, AMoveForAClickIsMadeByTheClickOrBySendingWhatIsHeld) {
    ASSERT_TRUE(Input().SetCursorPosForClick(140, 110));
    ASSERT_TRUE(Input().ClickLeft());
    PollKeyState(kVkLButton, [](std::uint16_t s) { return s != 0; });
    EXPECT_EQ(Input().GetLeftPressPos(), (ScreenPoint{140, 110}));
    ASSERT_TRUE(Input().SetCursorPosForClick(260, 190));
    ASSERT_TRUE(Input().SendHeldInput());
    EXPECT_EQ(Subject().PointerSeenByOthers(), (ScreenPoint{260, 190}));
    EXPECT_TRUE(Input().SendHeldInput());  // nothing held: nothing to fail
}

TEST_P(InputOpsContract, NothingToTypeIsNoFailure) {
    EXPECT_TRUE(Input().SendKeyStrokes({}, true));
    EXPECT_TRUE(Input().SendKeyStrokes({}, false));
}

}  // namespace tapwell::contract
