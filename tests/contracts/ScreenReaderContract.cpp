/*
 * Checks a backend's screen reader against pixels the tests put on the screen themselves. SetUp
 * makes a fresh subject from the backend parameter for each test; the colour tests then paint
 * through it and read the same place back through its reader. Paint returns only once the colour
 * is on the screen, so the reads follow without a wait. What is painted stays within the top left
 * 64 by 64 pixels.
 */
#include "contracts/ScreenReaderContract.h"

#include <vector>

namespace tapwell::contract {

std::string ScreenReaderBackendName(const ::testing::TestParamInfo<ScreenReaderBackend>& info) {
    return info.param.name;
}

// Each test program instantiates the contracts of the backends it has.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ScreenReaderContract);

void ScreenReaderContract::SetUp() {
    m_subject = GetParam().make();
    // A fatal failure here makes GoogleTest skip the test body, so Reader() and Subject() never
    // dereference a null subject.
    ASSERT_NE(m_subject, nullptr);
}

namespace {

// How many pixels of the image are not `colour`.
int Others(const Image& image, Pixel colour) {
    int others = 0;
    // Alpha is forced to opaque on both sides, so only a difference in the colour channels counts.
    for (Pixel p : image.pixels) others += (p | 0xFF000000u) != (colour | 0xFF000000u);
    return others;
}

}  // namespace

TEST_P(ScreenReaderContract, TheScreenHasASizeAndCanBeReadWhole) {
    const ScreenSize size = Reader().Size();
    // The other tests paint and read at fixed places up to pixel 63 in both directions.
    ASSERT_GT(size.width, 63);
    ASSERT_GT(size.height, 63);
    EXPECT_EQ(Reader().CannotRead(), "");
    Image whole;
    const ScreenRead read = Reader().Read({0, 0, size.width, size.height}, whole);
    ASSERT_TRUE(read) << read.problem;
    EXPECT_EQ(whole.width, size.width);
    EXPECT_EQ(whole.height, size.height);
    // Widened before multiplying, so that the product is not computed in int.
    EXPECT_EQ(whole.pixels.size(), static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
}

TEST_P(ScreenReaderContract, APaintedAreaReadsAsItsColourToItsEdges) {
    const Pixel around = MakePixel(10, 200, 30), inside = MakePixel(220, 40, 170);
    Subject().Paint({20, 20, 40, 40}, around);
    // Painted second, to lie over the first colour.
    Subject().Paint({30, 28, 9, 7}, inside);
    Image image;
    // One pixel more on every side.
    const ScreenRead read = Reader().Read({29, 27, 11, 9}, image);
    ASSERT_TRUE(read) << read.problem;
    ASSERT_EQ(image.width, 11);
    ASSERT_EQ(image.height, 9);
    for (std::int32_t y = 0; y < 9; ++y) {
        for (std::int32_t x = 0; x < 11; ++x) {
            // The inner area covers x 30 to 38 and y 28 to 34. The read starts at (29, 27), so
            // columns 0 and 10 are screen x 29 and 39, and rows 0 and 8 are y 27 and 35, all in
            // the surrounding colour.
            const bool edge = x == 0 || y == 0 || x == 10 || y == 8;
            EXPECT_EQ(image.At(x, y), edge ? around : inside) << x << "," << y;
        }
    }
}

TEST_P(ScreenReaderContract, OnePixelAndEveryPixelOpaque) {
    const Pixel colour = MakePixel(1, 2, 3);
    Subject().Paint({5, 6, 3, 3}, colour);
    Image image;
    // The middle pixel of the painted 3 by 3 square.
    ASSERT_TRUE(Reader().Read({6, 7, 1, 1}, image));
    ASSERT_EQ(image.pixels.size(), 1u);
    EXPECT_EQ(image.pixels[0], colour);
    ASSERT_TRUE(Reader().Read({0, 0, 64, 64}, image));
    for (Pixel p : image.pixels) ASSERT_EQ(PixelAlpha(p), 255);
}

TEST_P(ScreenReaderContract, AChangeShowsInTheNextRead) {
    const ScreenRect area{40, 10, 16, 16};
    Image image;
    // The image is reused, so pixels left from the previous colour would be counted as others.
    for (Pixel colour : {MakePixel(255, 255, 255), MakePixel(0, 0, 0), MakePixel(128, 64, 32)}) {
        Subject().Paint(area, colour);
        ASSERT_TRUE(Reader().Read(area, image));
        EXPECT_EQ(Others(image, colour), 0) << std::hex << colour;
    }
}

TEST_P(ScreenReaderContract, AreasNotWhollyOnTheScreenAreRefusedWithAReason) {
    const ScreenSize size = Reader().Size();
    // Past each edge in turn, just beyond the last corner, without width, with negative height,
    // and one column wider than the screen.
    const std::vector<ScreenRect> areas = {
        {-1, 0, 10, 10},
        {0, -1, 10, 10},
        {size.width - 5, 0, 10, 10},
        {0, size.height - 5, 10, 10},
        {size.width, size.height, 1, 1},
        {10, 10, 0, 5},
        {10, 10, 5, -1},
        {0, 0, size.width + 1, size.height},
    };
    for (const ScreenRect& area : areas) {
        Image image;
        const ScreenRead read = Reader().Read(area, image);
        EXPECT_FALSE(read) << area.x << "," << area.y << " " << area.width << "x" << area.height;
        EXPECT_NE(read.problem, "");
    }
}

}  // namespace tapwell::contract
