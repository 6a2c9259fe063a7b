// The arithmetic of absolute pointer moves over a virtual screen, with monitor
// layouts that wine cannot show: one left of the primary (negative left), one
// above it, and the single screen.
#include <gtest/gtest.h>

#include "platform/win32/AbsoluteMove.h"

namespace tapwell {
namespace {

struct Layout {
    const char* name;
    DesktopRect primary;
    DesktopRect desk;
};

const Layout kLayouts[] = {
    {"one screen", {0, 0, 1024, 768}, {0, 0, 1024, 768}},
    {"a second monitor on the left", {0, 0, 1920, 1080}, {-1280, 0, 3200, 1080}},
    {"a second monitor above and to the left", {0, 0, 1600, 900}, {-2560, -1440, 4160, 2340}},
    {"a second monitor on the right", {0, 0, 1366, 768}, {0, 0, 3286, 1200}},
};

// The engine's normalisation of a primary pixel.
std::int32_t Normalise(std::int32_t pixel, std::int32_t extent) {
    return static_cast<std::int32_t>(pixel * 65535.0 / extent + 0.5);
}

// Where the system puts the pointer for the move sent.
std::pair<std::int32_t, std::int32_t> Landed(const Layout& layout, std::int32_t nx, std::int32_t ny) {
    const NormalisedPoint to = PrimaryToVirtualDesk(nx, ny, layout.primary, layout.desk);
    EXPECT_GE(to.x, 0);
    EXPECT_LE(to.x, 65535);
    EXPECT_GE(to.y, 0);
    EXPECT_LE(to.y, 65535);
    return {VirtualDeskPixel(to.x, layout.desk.left, layout.desk.width),
            VirtualDeskPixel(to.y, layout.desk.top, layout.desk.height)};
}

TEST(AbsoluteMove, EveryPrimaryPixelLandsOnItselfWhereverTheOtherMonitorsLie) {
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        for (std::int32_t x = 0; x < layout.primary.width; ++x) {
            const auto landed = Landed(layout, Normalise(x, layout.primary.width), 0);
            ASSERT_EQ(landed.first, x);
        }
        for (std::int32_t y = 0; y < layout.primary.height; ++y) {
            const auto landed = Landed(layout, 0, Normalise(y, layout.primary.height));
            ASSERT_EQ(landed.second, y);
        }
    }
}

TEST(AbsoluteMove, AMoveOutsideTheRangeStopsAtThePrimaryScreensEdgeNotOnTheMonitorBeyond) {
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        const std::pair<std::pair<std::int32_t, std::int32_t>, std::pair<std::int32_t, std::int32_t>> cases[] = {
            {{-500, 70000}, {0, layout.primary.height - 1}},
            {{100000, -1}, {layout.primary.width - 1, 0}},
            {{0, 0}, {0, 0}},
            {{65535, 65535}, {layout.primary.width - 1, layout.primary.height - 1}},
        };
        for (const auto& [asked, landed] : cases) {
            EXPECT_EQ(Landed(layout, asked.first, asked.second), landed) << asked.first << ", " << asked.second;
        }
    }
}

TEST(AbsoluteMove, APrimaryMoveOnANegativeOriginDeskIsNotTheSameNumberSentAsItIs) {
    // Sent unchanged over a desk that starts 1280 pixels left of the primary,
    // the primary's middle would land on the left monitor's side of it.
    const Layout& left = kLayouts[1];
    const std::int32_t middle = Normalise(960, 1920);
    EXPECT_LT(VirtualDeskPixel(middle, left.desk.left, left.desk.width), 960);
    EXPECT_EQ(Landed(left, middle, 0).first, 960);
}

}  // namespace
}  // namespace tapwell
