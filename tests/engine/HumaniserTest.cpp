// The random part of humanised runs, seeded: the bounds hold and the draws
// fill them evenly.
#include "engine/Humaniser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tapwell {
namespace {

TEST(HumaniserTest, OffsetsStayWithinTheRadiusAndFillTheCircleEvenly) {
    Humaniser random(7);
    for (int radius : {1, 5, 10, 50}) {
        SCOPED_TRACE(radius);
        int lowX = 0, highX = 0, lowY = 0, highY = 0, inner = 0;
        constexpr int kDraws = 20000;
        for (int i = 0; i < kDraws; ++i) {
            const ScreenPoint o = random.Offset(radius);
            ASSERT_LE(o.x * o.x + o.y * o.y, radius * radius);
            lowX = std::min(lowX, o.x), highX = std::max(highX, o.x);
            lowY = std::min(lowY, o.y), highY = std::max(highY, o.y);
            // Within half the radius: a quarter of the circle's area.
            if (4 * (o.x * o.x + o.y * o.y) <= radius * radius) ++inner;
        }
        // The rim is reached (its few end points may take more draws at 50).
        const int reach = radius >= 10 ? radius - 1 : radius;
        EXPECT_LE(lowX, -reach);
        EXPECT_GE(highX, reach);
        EXPECT_LE(lowY, -reach);
        EXPECT_GE(highY, reach);
        if (radius >= 10) {
            // Evenly over the area, not over the distance (which would put half inside).
            EXPECT_NEAR(static_cast<double>(inner) / kDraws, 0.25, 0.03);
        }
    }
    EXPECT_EQ(random.Offset(0), (ScreenPoint{0, 0}));
    EXPECT_EQ(random.Offset(-3), (ScreenPoint{0, 0}));
}

TEST(HumaniserTest, StretchedWaitsStayWithinThePercentageAndSpreadOverIt) {
    Humaniser random(11);
    double low = 1e9, high = 0, sum = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const double w = random.Stretch(5.0, 20);
        ASSERT_GE(w, 4.0);
        ASSERT_LE(w, 6.0);
        low = std::min(low, w), high = std::max(high, w), sum += w;
    }
    EXPECT_LT(low, 4.01);
    EXPECT_GT(high, 5.99);
    EXPECT_NEAR(sum / kDraws, 5.0, 0.02);
    // Off, nothing to wait, and never below zero.
    EXPECT_EQ(random.Stretch(5.0, 0), 5.0);
    EXPECT_EQ(random.Stretch(0.0, 50), 0.0);
    EXPECT_EQ(random.Stretch(-1.0, 50), -1.0);
    for (int i = 0; i < 1000; ++i) ASSERT_GE(random.Stretch(0.1, 50), 0.05);
}

TEST(HumaniserTest, AMovedPointOnTheScreenStaysOnItAndOneOffItIsMovedAsItIs) {
    const ScreenSize screen{1024, 768};
    struct Case {
        ScreenPoint at, offset, moved;
    };
    const Case cases[] = {
        {{500, 400}, {3, -4}, {503, 396}},     {{2, 1}, {-5, -5}, {0, 0}},
        {{1020, 765}, {9, 9}, {1023, 767}},    {{-1280, 300}, {-4, 2}, {-1284, 302}},
        {{1500, 900}, {10, -10}, {1510, 890}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Humaniser::Moved(c.at, c.offset, screen), c.moved) << c.at.x << "," << c.at.y;
    }
}

}  // namespace
}  // namespace tapwell
