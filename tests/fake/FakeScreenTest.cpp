// The scripted screen: held to the screen readers' contract, and its script
// in virtual time.
#include <gtest/gtest.h>

#include <chrono>

#include "contracts/ScreenReaderContract.h"
#include "platform/fake/FakeScreen.h"
#include "platform/fake/VirtualEventLoop.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using contract::ScreenReaderContract;

// Paint() starts its picture at the loop's present time, so a read straight afterwards sees it
// without running the loop. The loop is declared before the screen because the screen is
// constructed with it, and members are built in the order of their declaration.
class FakeScreenSubject : public contract::ScreenReaderSubject {
public:
    ScreenReader& Reader() override { return m_screen; }
    void Paint(const ScreenRect& area, Pixel colour) override { m_screen.Fill(area, colour, m_loop.Now()); }

private:
    VirtualEventLoop m_loop;
    FakeScreen m_screen{m_loop, {320, 200}, MakePixel(90, 90, 90)};
};

INSTANTIATE_TEST_SUITE_P(Fake, ScreenReaderContract,
                         ::testing::Values(contract::ScreenReaderBackend{
                             "FakeScreen", [] { return std::make_unique<FakeScreenSubject>(); }}),
                         contract::ScreenReaderBackendName);

class FakeScreenTest : public ::testing::Test {
protected:
    // Reads a single pixel. A failed expectation does not end the function, so the empty check
    // keeps it from indexing a picture without pixels.
    Pixel At(std::int32_t x, std::int32_t y) {
        Image image;
        EXPECT_TRUE(screen.Read({x, y, 1, 1}, image));
        return image.pixels.empty() ? 0 : image.pixels[0];
    }
    VirtualEventLoop loop;
    FakeScreen screen{loop, {100, 80}, MakePixel(0, 0, 0)};
    const Pixel black = MakePixel(0, 0, 0), red = MakePixel(255, 0, 0), blue = MakePixel(0, 0, 255);
};

// Red covers 10 to 14 on both axes from 2 s up to, but not including, 5 s. Blue covers 12 to 16
// from 3 s with no end. At 3 s blue hides red at 12,12 but not at 10,10; at 5 s red is gone and
// blue's last pixel, 16,16, still shows.
TEST_F(FakeScreenTest, PicturesShowFromTheirTimeUntilTheirEndAndLieOverEarlierOnes) {
    screen.Fill({10, 10, 5, 5}, red, loop.Now() + 2s, loop.Now() + 5s);
    screen.Fill({12, 12, 5, 5}, blue, loop.Now() + 3s);
    EXPECT_EQ(At(12, 12), black);
    loop.RunFor(2s);
    EXPECT_EQ(At(12, 12), red);
    loop.RunFor(1s);
    EXPECT_EQ(At(12, 12), blue);
    EXPECT_EQ(At(10, 10), red);
    loop.RunFor(2s);
    EXPECT_EQ(At(10, 10), black);
    EXPECT_EQ(At(16, 16), blue);
}

TEST_F(FakeScreenTest, AFlickeringPixelTakesTurns) {
    screen.Flicker({50, 40}, red, blue, 100ms, loop.Now() + 1s);
    EXPECT_EQ(At(50, 40), black);
    loop.RunFor(1s);
    EXPECT_EQ(At(50, 40), red);
    // 99 ms into the first turn is still red; the next millisecond completes 100 ms and starts
    // blue's turn, so a turn includes its start and excludes its end.
    loop.RunFor(99ms);
    EXPECT_EQ(At(50, 40), red);
    loop.RunFor(1ms);
    EXPECT_EQ(At(50, 40), blue);
    loop.RunFor(100ms);
    EXPECT_EQ(At(50, 40), red);
    EXPECT_EQ(At(51, 40), black);
}

TEST_F(FakeScreenTest, AnUnreadableScreenSaysWhyAndNotesEveryRead) {
    Image image;
    ASSERT_TRUE(screen.Read({1, 2, 3, 4}, image));
    screen.SetUnreadable("the desktop said no");
    EXPECT_EQ(screen.CannotRead(), "the desktop said no");
    EXPECT_EQ(screen.Read({1, 2, 3, 4}, image).problem, "the desktop said no");
    screen.SetUnreadable("");
    EXPECT_TRUE(screen.Read({0, 0, 100, 80}, image));
    // The refused read is in the list as well, between the two that succeeded.
    EXPECT_EQ(screen.Reads(), (std::vector<ScreenRect>{{1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 100, 80}}));
}

TEST(ScreenRectTest, IntersectionAndContainment) {
    EXPECT_EQ(Intersection({0, 0, 10, 10}, {5, 5, 10, 10}), (ScreenRect{5, 5, 5, 5}));
    // Right and bottom edges are exclusive: columns 0 to 9 and a rectangle starting at 10 touch
    // but share no pixel.
    EXPECT_TRUE(Intersection({0, 0, 10, 10}, {10, 0, 5, 5}).Empty());
    EXPECT_EQ(Intersection({-5, -5, 10, 10}, {0, 0, 100, 100}), (ScreenRect{0, 0, 5, 5}));
    // The right edge would be 2147485000, more than a signed 32-bit number holds (2147483647), and
    // the result must still be empty.
    EXPECT_TRUE(Intersection({2147483000, 0, 2000, 10}, {0, 0, 100, 100}).Empty());
    EXPECT_TRUE((ScreenRect{0, 0, 10, 10}).Contains({0, 0, 10, 10}));
    EXPECT_FALSE((ScreenRect{0, 0, 10, 10}).Contains({1, 0, 10, 10}));
    // An empty rectangle does not count as contained, even though its corner lies inside.
    EXPECT_FALSE((ScreenRect{0, 0, 10, 10}).Contains({1, 1, 0, 0}));
}

}  // namespace
}  // namespace tapwell
