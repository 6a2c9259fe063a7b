// Colour tests and the picture search, against screens made for each case
// and against a search that tries every place.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/InputOps.h"
#include "engine/ScreenMatch.h"
#include "engine/ScreenReader.h"
#include "helpers/Pictures.h"

namespace tapwell::test {
namespace {

// The readers say why as sentences of their own; a message that goes on
// after "the screen cannot be read: " takes the reason alone, once.
TEST(ReaderReasonTest, TheReadersOwnOpeningAndFullStopGo) {
    struct Case {
        const char* sentence;
        const char* reason;
    };
    // The opening goes only when its colon follows. The third sentence runs on without one, so it
    // keeps its opening and loses just the full stop. A text with neither, or an empty one, comes
    // back as it was.
    const Case cases[] = {
        {"The screen cannot be read: cannot open the X display \":0\".", "cannot open the X display \":0\""},
        {"The screen cannot be read: the screen cast ended (gone).", "the screen cast ended (gone)"},
        {"The screen cannot be read on a turned or mirrored output (transform 1).",
         "The screen cannot be read on a turned or mirrored output (transform 1)"},
        {"the portal refused", "the portal refused"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ReaderReason(c.sentence), c.reason) << c.sentence;
}

TEST(ColourMatchesTest, EachChannelWithinTheToleranceAndAlphaIgnored) {
    struct Case {
        Pixel seen, wanted;
        int tolerance;
        bool matches;
    };
    // The tolerance holds for each channel by itself and includes its limit: 15,25,35 is 5 off in
    // all three, 15 in sum, and still matches within 5. One channel that is 6 off is enough to
    // fail.
    const std::vector<Case> cases = {
        {MakePixel(10, 20, 30), MakePixel(10, 20, 30), 0, true},
        {MakePixel(11, 20, 30), MakePixel(10, 20, 30), 0, false},
        {MakePixel(15, 25, 35), MakePixel(10, 20, 30), 5, true},
        {MakePixel(5, 15, 25), MakePixel(10, 20, 30), 5, true},
        {MakePixel(10, 26, 30), MakePixel(10, 20, 30), 5, false},  // green alone too far
        {MakePixel(10, 20, 24), MakePixel(10, 20, 30), 5, false},  // blue alone too far
        {MakePixel(0, 0, 0), MakePixel(255, 255, 255), 255, true},
        {MakePixel(10, 20, 30, 0), MakePixel(10, 20, 30), 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColourMatches(c.seen, c.wanted, c.tolerance), c.matches)
            << std::hex << c.seen << " vs " << c.wanted << " within " << std::dec << c.tolerance;
    }
}

TEST(ColourMatchesTest, ColourWordsAndPixelsConvertBothWays) {
    EXPECT_EQ(PixelFromColourWord(0x0000FF), MakePixel(255, 0, 0));  // the colour word's red is its lowest byte
    EXPECT_EQ(PixelFromColourWord(0xFF0000), MakePixel(0, 0, 255));
    // Red 1 goes to the lowest byte, green 2 to the middle and blue 3 to the top, which gives
    // 0x030201.
    EXPECT_EQ(ColourWordFromPixel(MakePixel(1, 2, 3)), 0x030201);
}

// The best place by trying every one.
std::optional<PictureMatch> EveryPlace(const Image& area, const Image& picture, double threshold) {
    // Stays empty if the picture is larger than the area, as the loops then have no place to try,
    // or if no place reaches the threshold.
    std::optional<PictureMatch> best;
    for (std::int32_t y = 0; y + picture.height <= area.height; ++y) {
        for (std::int32_t x = 0; x + picture.width <= area.width; ++x) {
            const double score = PictureSimilarity(area, x, y, picture);
            // Only a strictly better score replaces the best, so among equal ones the first wins,
            // from the top row down and from left to right.
            if (score >= threshold && (!best || score > best->score)) best = PictureMatch{x, y, score};
        }
    }
    return best;
}

TEST(PictureSimilarityTest, SameIsOneAndChangesLowerIt) {
    const Image picture = ButtonImage(20, 12);
    Image area(40, 30, MakePixel(255, 255, 255));
    PasteImage(area, picture, 5, 7);
    EXPECT_DOUBLE_EQ(PictureSimilarity(area, 5, 7, picture), 1.0);
    EXPECT_LT(PictureSimilarity(area, 6, 7, picture), 0.9);  // one pixel off
    // A dimmed copy keeps the pattern but not the colours.
    Image dimmed = picture;
    // Halving all the channels leaves light and dark where they were, so a score that followed the
    // pattern alone would stay high. The limit of 0.85 shows that colour counts too.
    for (Pixel& p : dimmed.pixels) p = MakePixel(PixelRed(p) / 2, PixelGreen(p) / 2, PixelBlue(p) / 2);
    PasteImage(area, dimmed, 5, 7);
    EXPECT_LT(PictureSimilarity(area, 5, 7, picture), 0.85);
    // A plain picture against plain pixels: by colour alone.
    const Image plain(4, 4, MakePixel(100, 100, 100));
    // Against the plain 100,100,100 this is off by 10, 0 and 10, so 20 of the possible 3 * 255 and
    // a score of about 0.974. It is only 10 x 10, so the last check takes a button of 8 x 8
    // instead of the 20 x 12 one.
    const Image grey(10, 10, MakePixel(110, 100, 90));
    EXPECT_NEAR(PictureSimilarity(grey, 0, 0, plain), 1.0 - 20.0 / (3 * 255), 1e-12);
    // A picture with a pattern against plain pixels has none to follow.
    EXPECT_EQ(PictureSimilarity(grey, 0, 0, picture.width <= 10 ? picture : ButtonImage(8, 8)), 0.0);
}

struct SearchCase {
    std::string name;
    Image area;
    Image picture;
    double threshold;
    std::optional<std::pair<int, int>> at;  // where it must be found, if at all
};

std::vector<SearchCase> SearchCases() {
    std::vector<SearchCase> cases;
    const Image button = ButtonImage(48, 32);
    const Image noise = NoiseImage(40, 40, 7);
    // The area is taken by value, so each case gets its own painted copy and the shared desktop
    // stays without a button for the "absent" case.
    auto on = [](Image area, const Image& picture, int x, int y) {
        PasteImage(area, picture, x, y);
        return area;
    };
    const Image desktop = DesktopImage(640, 400, 3);
    cases.push_back({"exact on a desktop", on(desktop, button, 201, 133), button, 0.95, {{201, 133}}});
    // One pixel on from the case before in both directions. A search that first looks on a coarser
    // grid has to get both places exactly right.
    cases.push_back({"shifted by one pixel", on(desktop, button, 202, 134), button, 0.95, {{202, 134}}});
    cases.push_back({"absent", desktop, button, 0.9, std::nullopt});
    cases.push_back({"noise on noise", on(NoiseImage(500, 300, 11), noise, 333, 77), noise, 0.95, {{333, 77}}});
    cases.push_back({"noise picture absent from noise", NoiseImage(500, 300, 11), noise, 0.5, std::nullopt});
    cases.push_back({"button on noise", on(NoiseImage(500, 300, 12), button, 101, 203), button, 0.95, {{101, 203}}});
    cases.push_back({"top-left corner", on(desktop, button, 0, 0), button, 0.95, {{0, 0}}});
    // The last place where the picture fits, 592,368. A search that stopped one short of the edge
    // would miss it.
    cases.push_back(
        {"bottom-right corner", on(desktop, button, 640 - 48, 400 - 32), button, 0.95, {{640 - 48, 400 - 32}}});
    {
        Image covered = on(desktop, button, 300, 200);
        // Covers the last 12 of the button's 48 columns, hence the start at 36. The same screen is
        // then searched twice: the place is right both times, and the threshold decides whether it
        // counts.
        PasteImage(covered, Image(12, 32, MakePixel(0, 0, 0)), 300 + 36, 200);  // a quarter covered
        cases.push_back({"a quarter covered, low threshold", covered, button, 0.5, {{300, 200}}});
        cases.push_back({"a quarter covered, high threshold", covered, button, 0.97, std::nullopt});
    }
    {
        Image plainArea(300, 200, MakePixel(250, 250, 250));
        // The area is copied into this case while still plain; the patch painted next belongs to
        // the following case only.
        cases.push_back({"button on a plain screen", plainArea, button, 0.5, std::nullopt});
        PasteImage(plainArea, Image(30, 30, MakePixel(200, 30, 30)), 50, 60);
        // A 16 x 16 picture fits into the 30 x 30 patch at 15 * 15 places, all with the same
        // perfect score. The first of them, the patch's top-left corner, must be the one given.
        cases.push_back({"plain picture", plainArea, Image(16, 16, MakePixel(200, 30, 30)), 0.99, {{50, 60}}});
    }
    cases.push_back({"picture as large as the area", button, button, 0.99, {{0, 0}}});
    // With a threshold of 0.0 no score could be too low, so only the size can be the reason for
    // finding nothing.
    cases.push_back({"picture larger than the area", Image(40, 40), button, 0.0, std::nullopt});
    cases.push_back({"tiny picture", on(desktop, ButtonImage(5, 5), 17, 19), ButtonImage(5, 5), 0.99, {{17, 19}}});
    return cases;
}

TEST(PictureFinderTest, FindsThePictureAtTheExactPixelOrNothing) {
    for (const SearchCase& c : SearchCases()) {
        PictureFinder finder(c.picture);
        const std::optional<PictureMatch> found = finder.Find(c.area, c.threshold);
        ASSERT_EQ(found.has_value(), c.at.has_value())
            << c.name << (found ? " found at " + std::to_string(found->x) + "," + std::to_string(found->y) : "");
        // For a picture that must not be found, the check above has said it all, and there is no
        // match to look into.
        if (!c.at) continue;
        EXPECT_EQ(found->x, c.at->first) << c.name;
        EXPECT_EQ(found->y, c.at->second) << c.name;
        EXPECT_GE(found->score, c.threshold) << c.name;
        // The score reported must be the full comparison at that place, not an estimate from a
        // coarser pass.
        EXPECT_DOUBLE_EQ(found->score, PictureSimilarity(c.area, found->x, found->y, c.picture)) << c.name;
    }
}

TEST(PictureFinderTest, AgreesWithTryingEveryPlace) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        const Image picture = seed % 2 ? ButtonImage(24, 18) : NoiseImage(20, 20, seed);
        Image area = DesktopImage(200, 150, seed);
        // The remainders keep the place below 170 and 125, so that a picture of up to 24 x 20
        // stays inside the 200 x 150 area.
        const int x = static_cast<int>(seed * 29 % 170), y = static_cast<int>(seed * 17 % 125);
        PasteImage(area, picture, x, y);
        // Partly covered too, so the best score is below 1.
        PasteImage(area, Image(4, 18, MakePixel(255, 0, 0)), x + 2, y);
        PictureFinder finder(picture);
        // At threshold 0.0 the finder cannot hide behind "nothing found": it has to name the same
        // best place, with the same score, as the plain search.
        const std::optional<PictureMatch> everywhere = EveryPlace(area, picture, 0.0);
        ASSERT_TRUE(everywhere) << seed;
        const std::optional<PictureMatch> found = finder.Find(area, 0.0);
        ASSERT_TRUE(found) << seed;
        EXPECT_EQ(found->x, everywhere->x) << seed;
        EXPECT_EQ(found->y, everywhere->y) << seed;
        EXPECT_DOUBLE_EQ(found->score, everywhere->score) << seed;
    }
}

TEST(PictureFinderTest, TheThresholdIsInclusiveAtItsBoundary) {
    const Image picture = ButtonImage(32, 24);
    Image area = DesktopImage(300, 200, 5);
    PasteImage(area, picture, 100, 50);
    // Covers 6 of the 32 columns, so the score falls well below 1 and leaves room for a threshold
    // just above it. The two assertions that follow make sure of that.
    PasteImage(area, Image(6, 24, MakePixel(0, 200, 0)), 100, 50);
    const double score = PictureSimilarity(area, 100, 50, picture);
    ASSERT_LT(score, 0.95);
    ASSERT_GT(score, 0.3);
    PictureFinder finder(picture);
    const std::optional<PictureMatch> at = finder.Find(area, score);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->x, 100);
    EXPECT_EQ(at->y, 50);
    // nextafter gives the very next double above the score. Finding nothing there shows that the
    // limit is exact, and that no other place scores higher.
    EXPECT_FALSE(finder.Find(area, std::nextafter(score, 2.0)));
}

TEST(PictureFinderTest, OneFinderServesManySearchesAndAreaSizes) {
    const Image picture = ButtonImage(64, 64);
    PictureFinder finder(picture);
    // The size of the first pass's cells depends on the area as well as on the picture: 8 on a
    // full HD screen, but at most 2 when the area is no larger than the picture. So it must be
    // worked out for each search and not kept from an earlier one.
    EXPECT_EQ(finder.CellSizeFor(1920, 1080), 8);
    EXPECT_LE(finder.CellSizeFor(64, 64), 2);
    for (int x : {0, 1, 500, 1855}) {
        // Made anew in each pass, or the copies pasted before would still be there to be found.
        Image screen = DesktopImage(1920, 1080, 9);
        // 1016 is 1080 - 64, the lowest row that fits. The places run from 0,1016 in the
        // bottom-left corner to 1855,89, one pixel short of the right edge.
        PasteImage(screen, picture, x, 1016 - x / 2);
        const std::optional<PictureMatch> found = finder.Find(screen, 0.95);
        ASSERT_TRUE(found) << x;
        EXPECT_EQ(found->x, x);
        EXPECT_EQ(found->y, 1016 - x / 2);
    }
    // An area one pixel narrower than the picture, however tall, holds no place for it.
    EXPECT_FALSE(finder.Find(ButtonImage(63, 300), 0.0));
}

}  // namespace
}  // namespace tapwell::test

namespace tapwell::test {
namespace {

// Small pictures get small first-pass templates: the look around the best
// places must still reach the right one on a busy screen.
TEST(PictureFinderTest, SmallPicturesOnABusyFullHdScreen) {
    Image screen = DesktopImage(1920, 1080, 21);
    const std::vector<std::pair<Image, ScreenPoint>> pictures = {
        {ButtonImage(16, 16, MakePixel(200, 60, 60)), {1500, 700}},
        {ButtonImage(12, 9, MakePixel(60, 200, 60)), {333, 901}},
        {NoiseImage(16, 16, 4), {1001, 77}},
        {ButtonImage(24, 18, MakePixel(80, 80, 220)), {1920 - 24, 1080 - 18}},  // the corner
    };
    // All four are pasted before the first search, so each finder has to tell its own picture from
    // the other three.
    for (const auto& [picture, at] : pictures) PasteImage(screen, picture, at.x, at.y);
    for (const auto& [picture, at] : pictures) {
        // A finder is made for one picture, so each gets its own.
        PictureFinder finder(picture);
        const std::optional<PictureMatch> found = finder.Find(screen, 0.95);
        ASSERT_TRUE(found) << picture.width << "x" << picture.height;
        EXPECT_EQ(found->x, at.x) << picture.width << "x" << picture.height;
        EXPECT_EQ(found->y, at.y) << picture.width << "x" << picture.height;
    }
}

}  // namespace
}  // namespace tapwell::test
