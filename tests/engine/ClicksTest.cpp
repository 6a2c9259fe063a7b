// Click bursts and the smooth glide, straight on the simulated desktop.
#include "engine/Clicks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "common/TapwellError.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/VirtualEventLoop.h"

namespace tapwell {
namespace {

struct BurstCase {
    const char* count;
    int clicks;
    bool fails;
};
std::ostream& operator<<(std::ostream& out, const BurstCase& c) { return out << '"' << c.count << '"'; }

class BurstTest : public ::testing::TestWithParam<BurstCase> {};

TEST_P(BurstTest, ClicksAsOftenAsTheCountSays) {
    FakeDesktop desktop;
    VirtualEventLoop loop;
    const BurstCase& c = GetParam();
    if (c.fails) {
        EXPECT_THROW(ClickLeftTimes(desktop, loop, c.count), ConversionError);
    } else {
        ClickLeftTimes(desktop, loop, c.count);
    }
    EXPECT_EQ(desktop.LeftClicks(), c.clicks);
}

INSTANTIATE_TEST_SUITE_P(Counts, BurstTest,
                         ::testing::Values(BurstCase{"3", 3, false}, BurstCase{"2.5", 2, false},
                                           BurstCase{"3.5", 4, false}, BurstCase{"0", 0, false},
                                           BurstCase{"-4", 0, false}, BurstCase{"", 0, true}, BurstCase{"abc", 0, true},
                                           BurstCase{"40000", 0, true}));

// The keys left out, each once and at most 16, in the notation the user
// types them in, and how many strokes were left out.
TEST(Clicks, UntypedStrokesAreDescribedInTheKeyNotation) {
    auto strokes = [](std::u32string characters) {
        std::vector<KeyStroke> list;
        for (char32_t c : characters) list.push_back(KeyStroke{NamedKey::None, c});
        return list;
    };
    const std::pair<std::vector<KeyStroke>, std::string> cases[] = {
        {{}, ""},
        {strokes(U"ééé"),
         "this desktop has no key for é, so those keys were not typed (3 left out); the rest of the "
         "text was."},
        {{KeyStroke{NamedKey::Help}, KeyStroke{NamedKey::None, U'+'}, KeyStroke{NamedKey::None, U'x', true}},
         "this desktop has no key for {HELP}{+}+x, so those keys were not typed (3 left out); the rest of the text "
         "was."},
        {strokes(U"абвгдежзийклмнопрст"),
         "this desktop has no key for абвгдежзийклмноп, so those keys were not typed (19 left out); the rest of the "
         "text was."},
    };
    for (const auto& [untyped, description] : cases) EXPECT_EQ(DescribeUntypedStrokes(untyped), description);
}

TEST(Clicks, ARightBurstClicksTheRightButtonWithoutMoving) {
    FakeDesktop desktop;
    VirtualEventLoop loop;
    desktop.SetCursorPos(5, 6);
    desktop.ClearLog();
    ClickRightTimes(desktop, loop, "2");
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"right 5,6", "right 5,6"}));
}

// A burst lets the desktop batch its clicks, and always ends, so that none is
// held back: stopped half-way or refused by the desktop too. One click is no burst.
TEST(Clicks, ManyClicksAreOneBurstThatAlwaysEnds) {
    FakeDesktop desktop;
    VirtualEventLoop loop;
    ClickLeftTimes(desktop, loop, "1");
    EXPECT_TRUE(desktop.Bursts().empty());

    ClickRightTimes(desktop, loop, "300");
    ASSERT_EQ(desktop.Bursts().size(), 1u);
    EXPECT_EQ(desktop.Bursts()[0].clicks, 300);
    EXPECT_TRUE(desktop.Bursts()[0].ended);

    int checks = 0;
    const StopCheck stopAfterFive = [&checks] { return ++checks == 5; };
    EXPECT_EQ(ClickLeftTimes(desktop, loop, "300", stopAfterFive), 5);
    ASSERT_EQ(desktop.Bursts().size(), 2u);
    EXPECT_EQ(desktop.Bursts()[1].clicks, 5);
    EXPECT_TRUE(desktop.Bursts()[1].ended);

    desktop.SetFailing(FakeInputOp::ClickLeft);
    ClickLeftTimes(desktop, loop, "4");
    ASSERT_EQ(desktop.Bursts().size(), 3u);
    EXPECT_TRUE(desktop.Bursts()[2].ended);
}

class GlideTest : public ::testing::Test {
protected:
    FakeDesktop desktop;
    VirtualEventLoop loop;
};

// The normalised moves land on pixels a little short of the target (65535
// units over the screen, rounded down); the run sets the exact position after
// every glide, so a glide only has to end within a pixel or two of it.
bool Near(ScreenPoint p, ScreenPoint q) { return std::abs(p.x - q.x) <= 1 && std::abs(p.y - q.y) <= 1; }

TEST_F(GlideTest, RunsDiagonallyFirstThenStraightTwoPixelsAStep) {
    GlideTo(desktop, loop, 100, 40);
    const std::vector<std::string>& log = desktop.Log();
    ASSERT_GE(log.size(), 45u);
    EXPECT_LE(log.size(), 55u);  // x: 100 pixels, 2 a step
    int x = 0, y = 0, lastX = 0, lastY = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        ASSERT_EQ(std::sscanf(log[i].c_str(), "move %d,%d", &x, &y), 2) << log[i];
        EXPECT_GE(x, lastX) << i;
        EXPECT_LE(x - lastX, 2) << i;
        if (i < 19) {
            EXPECT_GT(y, lastY) << "diagonal at first, step " << i;
        }
        if (i + 10 > log.size()) {
            EXPECT_LE(std::abs(y - 40), 2) << "y has arrived, step " << i;
        }
        lastX = x;
        lastY = y;
    }
    EXPECT_TRUE(Near(desktop.Pointer(), ScreenPoint{100, 40}));
}

TEST_F(GlideTest, ATargetUnderThePointerMakesOneMove) {
    desktop.SetCursorPos(300, 200);
    desktop.ClearLog();
    GlideTo(desktop, loop, 300, 200);
    EXPECT_EQ(desktop.Log().size(), 1u);
    EXPECT_TRUE(Near(desktop.Pointer(), ScreenPoint{300, 200}));
}

TEST_F(GlideTest, ATargetOffTheScreenEndsAtTheNearestPointOnIt) {
    desktop.SetCursorPos(1000, 10);
    GlideTo(desktop, loop, 3000, -500);
    EXPECT_TRUE(Near(desktop.Pointer(), ScreenPoint{1023, 0}));
}

TEST_F(GlideTest, ResumesFromWhereTheUserPutThePointer) {
    // A user who drags the pointer away in the middle of the glide.
    class Grabbing : public FakeDesktop {
    public:
        int reads = 0;
        ScreenPoint GetCursorPos() override {
            if (++reads == 5) MoveUserPointer(600, 600);
            return FakeDesktop::GetCursorPos();
        }
    } grabbing;
    GlideTo(grabbing, loop, 20, 20);
    EXPECT_TRUE(Near(grabbing.Pointer(), ScreenPoint{20, 20}));
    EXPECT_GT(grabbing.reads, 250);  // came all the way back from (600, 600)
}

TEST_F(GlideTest, EndsAtTheStepWhereTheStopCheckSaysSo) {
    int asked = 0;
    GlideTo(desktop, loop, 500, 500, [&] { return ++asked == 7; });
    EXPECT_EQ(asked, 7);
    EXPECT_EQ(desktop.Log().size(), 7u);  // one move a step, none after the stop
    // 2 pixels a step: still far from (500, 500).
    EXPECT_LT(desktop.Pointer().x, 20);
    EXPECT_LT(desktop.Pointer().y, 20);
}

TEST_F(GlideTest, EndsWhenTheDesktopRefusesToMove) {
    desktop.SetFailing(FakeInputOp::MoveAbsolute);
    GlideTo(desktop, loop, 500, 500);
    EXPECT_EQ(desktop.Log(), std::vector<std::string>{"move 2,1 failed"});
}

}  // namespace
}  // namespace tapwell
