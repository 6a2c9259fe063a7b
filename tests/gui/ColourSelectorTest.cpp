// The colour selector window offscreen: its drawn colour field, picks and buttons.
#include "frontend/qt/ColourSelector.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "helpers/AppFixture.h"

namespace tapwell::test {
namespace {

class ColourSelectorTest : public AppFixture {
protected:
    // The selector calls back while it loads, so the counter has to be declared first: members are
    // initialised in declaration order, and the counter must be 0 before that first call.
    ColourSelectorTest() : selector(app, [this] { ++mainApplied; }) {}
    int mainApplied = 0;
    ColourSelector selector;
};

// In picture 0, red is y, green is 255 - x and blue is 255 - y, so 100,50 gives 50,155,205.
// Picture 1 is a grey whose level is y, whatever x is.
TEST_F(ColourSelectorTest, TheSquareAndTheStripAreDrawnByTheirFormulas) {
    struct Point {
        int picture, x, y;
        QColor colour;
    };
    for (const Point& p : {Point{0, 0, 0, QColor(0, 255, 255)}, Point{0, 255, 0, QColor(0, 0, 255)},
                           Point{0, 0, 255, QColor(255, 255, 0)}, Point{0, 255, 255, QColor(255, 0, 0)},
                           Point{0, 100, 50, QColor(50, 155, 205)}, Point{0, 17, 200, QColor(200, 238, 55)},
                           Point{1, 0, 0, QColor(0, 0, 0)}, Point{1, 16, 255, QColor(255, 255, 255)},
                           Point{1, 5, 128, QColor(128, 128, 128)}}) {
        EXPECT_EQ(selector.DrawnAt(p.picture, p.x, p.y), p.colour) << p.picture << " " << p.x << "," << p.y;
    }
    EXPECT_FALSE(selector.DrawnAt(0, 256, 10).isValid());  // beyond the drawing
}

TEST_F(ColourSelectorTest, PickingBlackFromTheStripAsBackgroundAndSavingStoresNoTheme) {
    // Select() decides which of the two colours the following pick changes, so it must come before
    // each PickAt().
    selector.Model().Select(ColourChoice::Background);
    ASSERT_TRUE(selector.Model().PickAt(ColourField::Strip, 3, 0));
    selector.Model().Select(ColourChoice::Font);
    ASSERT_TRUE(selector.Model().PickAt(ColourField::Square, 255, 255));
    auto* save = selector.findChild<QPushButton*>("Command1");
    ASSERT_NE(save, nullptr);
    save->click();
    EXPECT_EQ(app.Settings().ReadSetting("Form", "BGColor"), "0");
    // Red sits in the lowest byte of a stored colour, so the square's pure red corner at 255,255
    // is saved as 255.
    EXPECT_EQ(app.Settings().ReadSetting("Form", "FontColor"), "255");
    EXPECT_GE(mainApplied, 2);  // at load and after the save
}

TEST_F(ColourSelectorTest, PresetFillsTheNewSwatchesAndWritesNothing) {
    selector.findChild<QPushButton*>("Command4")->click();
    EXPECT_EQ(selector.Model().NewFont(), kSystemWindowText);
    // 11825991 is 180 x 65536 + 115 x 256 + 71, that is red 71, green 115, blue 180.
    EXPECT_EQ(selector.Model().NewBack(), 11825991);
    EXPECT_EQ(app.Settings().ReadSetting("Form", "BGColor"), "");
}

}  // namespace
}  // namespace tapwell::test
