/*
 * Checks the colours a point of the picker's square or strip yields, and how the two stored colour
 * texts become a theme. The reading tests pass text or a settings file through ReadTheme, which
 * puts a usable text in place of a bad one, and then look at the texts, the numbers made from them
 * and whether they count as a theme. The last test pins the constants as plain numbers.
 */
#include "options/ColourTheme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

struct Point {
    int x, y;
    ColourWord colour;  // written out as 0xBBGGRR
};

TEST(ColourSquare, CornersAndInnerPointsFollowTheGradient) {
    // Red equals y, green 255 - x and blue 255 - y. At (128, 64) that gives red 64, green 127 and
    // blue 191, written blue first as 0xBF7F40.
    const std::vector<Point> points{
        {0, 0, 0xFFFF00},      // cyan: red 0, green 255, blue 255
        {255, 0, 0xFF0000},    // blue
        {0, 255, 0x00FFFF},    // yellow
        {255, 255, 0x0000FF},  // red
        {10, 20, 0xEBF514},    // red 20, green 245, blue 235
        {128, 64, 0xBF7F40},   // red 64, green 127, blue 191
        {255, 128, 0x7F0080},  // red 128, green 0, blue 127
    };
    for (const Point& p : points) {
        EXPECT_EQ(SquarePixel(p.x, p.y), p.colour) << p.x << "," << p.y;
        EXPECT_EQ(ColourFieldPixel(ColourField::Square, p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST(ColourStrip, GreyFromBlackAtTheTopToWhiteAtTheBottom) {
    EXPECT_EQ(StripPixel(0), 0);
    EXPECT_EQ(StripPixel(100), 0x646464);
    EXPECT_EQ(StripPixel(255), 0xFFFFFF);
    // Column 16 is the last one drawn, as 17 is refused below. Only y sets the grey: 200 is 0xC8
    // in all three bytes.
    for (int x : {0, 8, 16}) EXPECT_EQ(ColourFieldPixel(ColourField::Strip, x, 200), 0xC8C8C8) << x;
}

TEST(ColourFieldPixel, NothingOutsideWhatIsDrawn) {
    const std::vector<std::tuple<ColourField, int, int>> outside{
        {ColourField::Square, -1, 0},   {ColourField::Square, 0, -1}, {ColourField::Square, 256, 10},
        {ColourField::Square, 10, 256}, {ColourField::Strip, 17, 10}, {ColourField::Strip, 0, 256},
        {ColourField::Strip, -1, 0}};
    for (const auto& [field, x, y] : outside) {
        EXPECT_EQ(ColourFieldPixel(field, x, y), std::nullopt) << x << "," << y;
    }
}

struct NormalisationCase {
    std::string file;  // the colour lines of section [Form]
    std::string back, font;
    // True just in the rows whose back colour ends up other than "0"; a font colour of 255 alone
    // makes no theme.
    bool hasTheme;
};

TEST(ReadTheme, NormalisesEmptyNegativeAndNonNumericValues) {
    const std::vector<NormalisationCase> cases{
        {"", "0", "16777215", false},
        {"BGColor=\r\nFontColor=\r\n", "0", "16777215", false},
        {"BGColor=-5\r\nFontColor=255\r\n", "0", "255", false},
        {"BGColor=-2147483633\r\nFontColor=-2147483633\r\n", "0", "-2147483633", false},
        {"BGColor=11825991\r\nFontColor=-2147483640\r\n", "11825991", "-2147483640", true},
        {"BGColor=abc\r\nFontColor=xyz\r\n", "0", "16777215", false},
        {"BGColor=255\r\nFontColor=0\r\n", "255", "0", true},
        {"BGColor=0\r\n", "0", "16777215", false},
        {"BGColor=99999999999\r\nFontColor=1e20\r\n", "0", "16777215", false},
        {"BGColor=  65280  \r\nFontColor= 255\r\n", "65280", "255", true},
        {"BGColor=0x10\r\nFontColor=&HFF\r\n", "0", "16777215", false},
    };
    for (const NormalisationCase& c : cases) {
        SCOPED_TRACE(c.file);
        ThemeColours theme = ReadTheme(ProfileFile::FromText("[Form]\r\n" + c.file));
        EXPECT_EQ(theme.backColor, c.back);
        EXPECT_EQ(theme.fontColor, c.font);
        EXPECT_EQ(HasTheme(theme), c.hasTheme);
    }
}

TEST(ReadTheme, ColoursShareTheOptionsSectionAndKeepSystemFontColours) {
    test::TempFolder folder;
    folder.Write("Settings.ini", "[FORM]\r\nStartMin=1\r\nbgcolor=11825991\r\nFONTCOLOR=-2147483640\r\n");
    ThemeColours theme = ReadTheme(SettingsStore(folder / "Settings.ini"));
    EXPECT_TRUE(theme.HasTheme());
    EXPECT_EQ(theme.BackValue(), 11825991);
    EXPECT_EQ(theme.FontValue(), kSystemWindowText);
    EXPECT_EQ(theme.FontValue(), -2147483640);
}

TEST(ReadTheme, NoFileMeansNoThemeAndWhiteText) {
    test::TempFolder folder;
    ThemeColours theme = ReadTheme(SettingsStore(folder / "Settings.ini"));
    EXPECT_FALSE(theme.HasTheme());
    EXPECT_EQ(theme.fontColor, "16777215");
    EXPECT_EQ(theme.FontValue(), kWhite);
}

TEST(ThemePairs, PresetAndDefaultValues) {
    EXPECT_EQ(kPresetFontColour, -2147483640);
    // Blue sits in the high byte, so this is 71 + 115 * 256 + 180 * 65536 = 11825991, the same
    // number as the back colour shown for an empty setting.
    EXPECT_EQ(kPresetBackColour, Rgb(71, 115, 180));
    EXPECT_EQ(kDefaultFontColourText, "16777215");
    EXPECT_EQ(kDefaultBackColourText, "0");
    EXPECT_EQ(kShownEmptyBackColour, 11825991);
    EXPECT_EQ(kShownEmptyFontColour, 16777215);
}

}  // namespace
}  // namespace tapwell
