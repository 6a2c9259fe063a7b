// Gestures on the main window, offscreen, over the application on fakes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <cmath>

#include "app/StepCount.h"
#include "app/StepEditor.h"
#include "helpers/MainWindowFixture.h"
#include "frontend/qt/EntryField.h"
#include "frontend/qt/MainWindow.h"
#include "frontend/qt/PictureWidget.h"

namespace tapwell::test {
namespace {

// Each test changes the state, or acts on the window through a click, a key or a menu item, and
// then reads back what the other side made of it: the table and layout, the desktop's log, the
// dialogs' log or the widgets. Where a test has edited the state directly, ShowState comes before
// the widgets are read.
class MainWindowGestureTest : public MainWindowFixture {
protected:
    // The ASSERT leaves only this helper, so after a wrong name the calling test carries on and
    // its own expectations fail as well.
    void Click(const char* name) {
        auto* picture = mainWindow.findChild<PictureWidget*>(name);
        ASSERT_NE(picture, nullptr) << name;
        QTest::mouseClick(picture, Qt::LeftButton);
        QApplication::processEvents();  // the run starts after the release's event
    }
};

TEST_F(MainWindowGestureTest, StartRunsTheTableAndStopResetsTheNumbers) {
    // The 2 is what yields two left clicks in the log, after a single move to 10,20.
    SetSteps({{"10", "20", "0", "0", "2", "0"}});
    ShowState();
    Click("Image5");
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 10,20", "left 10,20", "left 10,20"}));
    // Coloured by hand, so that white afterwards can only come from the click on Image7.
    state.numberColours.Edit()[0] = kGreen;
    Click("Image7");
    EXPECT_EQ((*state.numberColours)[0], kWhite);
}

TEST_F(MainWindowGestureTest, TheModeSwitchGreysTheTableAndTheControlBar) {
    mainWindow.MenuItem("OneOrMulti")->trigger();
    ShowState();
    EXPECT_TRUE(state.layout->singleMode);
    // The item names the mode it would switch to, not the one in use.
    EXPECT_EQ(mainWindow.MenuItem("OneOrMulti")->text(), "Enable Multi-Click Feature");
    EXPECT_FALSE(mainWindow.Table()->isEnabled());
    EXPECT_FALSE(mainWindow.findChild<PictureWidget*>("Image5")->isEnabled());
    EXPECT_TRUE(mainWindow.SinglePanel()->isEnabled());
    // The second trigger proves that the switch works both ways and leaves nothing greyed.
    mainWindow.MenuItem("OneOrMulti")->trigger();
    ShowState();
    EXPECT_TRUE(mainWindow.Table()->isEnabled());
    EXPECT_FALSE(mainWindow.SinglePanel()->isEnabled());
}

TEST_F(MainWindowGestureTest, ThePicturesOfTheDisabledPanelAreDrawnDimmed) {
    // A full field gives the brightness measure some text to find.
    SetSteps({{"8888", "", "", "", "", ""}});
    ShowState();
    // The mean and the brightest of a widget's pixels as the window shows them.
    struct Brightness {
        int mean = 0, most = 0;
    };
    // Grabs the widget's area out of the whole window, so the result is what the user sees there.
    // value() is the largest of the three colour channels, so yellow counts as bright although it
    // has no blue. The widget must have a size, since the mean divides by its pixel count.
    const auto brightness = [&](QWidget* widget) {
        const QImage image = mainWindow.grab(QRect(widget->mapTo(&mainWindow, QPoint(0, 0)), widget->size())).toImage();
        long sum = 0;
        Brightness b;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                sum += image.pixelColor(x, y).value();
                b.most = std::max(b.most, image.pixelColor(x, y).value());
            }
        }
        b.mean = static_cast<int>(sum / (image.width() * image.height()));
        return b;
    };
    auto* multiStart = mainWindow.findChild<PictureWidget*>("Image5");
    auto* singleStart = mainWindow.findChild<PictureWidget*>("Image9");
    EntryField* x = mainWindow.Table()->Field(0, StepField::X);
    // Measured before the switch, while the multi side is enabled and the single side disabled;
    // the switch swaps the two, so each later reading is compared with the same widget's earlier
    // one.
    const Brightness startEnabled = brightness(multiStart), singleDisabled = brightness(singleStart);
    const Brightness textEnabled = brightness(x);
    mainWindow.MenuItem("OneOrMulti")->trigger();
    ShowState();
    // A start mean of 200 would have to fall below 150; in the other direction, 90 would have to
    // rise above 120.
    EXPECT_LT(brightness(multiStart).mean, startEnabled.mean * 3 / 4);
    EXPECT_GT(brightness(singleStart).mean, singleDisabled.mean * 4 / 3);
    // The step's yellow text fades towards the field's navy.
    EXPECT_LT(brightness(x).most, textEnabled.most * 3 / 4);
}

TEST_F(MainWindowGestureTest, TheLiveReadOutShowsAPositionOfMoreThanFourCharactersWhole) {
    // Five characters with the sign, one more than the table's own X field accepts from the
    // keyboard.
    state.capture.Edit().liveX = "-1280";
    state.capture.Edit().liveY = "1024";
    ShowState();
    EXPECT_EQ(mainWindow.findChild<EntryField*>("Text1")->text(), "-1280");
    EXPECT_EQ(mainWindow.findChild<EntryField*>("Text1")->cursorPosition(), 0);  // shown from its start
    EXPECT_EQ(mainWindow.findChild<EntryField*>("Text2")->text(), "1024");
}

// Where the desktop does not say where the pointer is (Wayland), the
// read-out shows a dash, and its tooltip says why; a live one has none.
TEST_F(MainWindowGestureTest, TheLiveReadOutShowsADashAndSaysWhyWhereThePointerCannotBeRead) {
    auto* x = mainWindow.findChild<EntryField*>("Text1");
    auto* y = mainWindow.findChild<EntryField*>("Text2");
    desktop.MoveUserPointer(12, 34);
    // The pointer's new place reaches the read-out only as time passes on the loop.
    loop.RunFor(100ms);
    ShowState();
    // A live number first, so the dash below is known to have replaced a reading.
    ASSERT_EQ(x->text(), "12");
    EXPECT_EQ(x->toolTip(), "");
    desktop.HidePointer();
    loop.RunFor(100ms);
    ShowState();
    for (EntryField* field : {x, y}) {
        EXPECT_EQ(field->text(), "-");
        EXPECT_TRUE(field->toolTip().contains("tells no program where the pointer is"))
            << field->toolTip().toStdString();
    }
}

TEST_F(MainWindowGestureTest, RowWidgetsLeftOverAfterTheTableShrinksAnswerToNoRowName) {
    // The answer is queued before the call because SetSteps_Click asks for the number while it
    // runs.
    dialogs.QueueInput(std::string("8"));
    app.Steps().SetSteps_Click();
    QApplication::processEvents();
    // Rows count from 0, so 8 steps end at index 7.
    ASSERT_NE(mainWindow.findChild<EntryField*>("Text8(7)"), nullptr);
    dialogs.QueueInput(std::string("3"));
    app.Steps().SetSteps_Click();
    QApplication::processEvents();
    EXPECT_NE(mainWindow.findChild<EntryField*>("Text8(2)"), nullptr);
    // With 3 rows the last index is 2; 3 is the first that must be gone. The names cover several
    // kinds of row widget, since one kind left with its old name would still be found.
    for (const char* name : {"Text8(3)", "Text8(7)", "Label8(5)", "Picture1(4)", "Text14(6)"}) {
        EXPECT_EQ(mainWindow.findChild<QWidget*>(name), nullptr) << name;
    }
}

TEST_F(MainWindowGestureTest, ANonNumericFieldIsRefusedWhenLeft) {
    // Two rows, so that the focus has another field to move to.
    SetSteps({{"", "", "", "", "", ""}, {"", "", "", "", "", ""}});
    ShowState();
    dialogs.QueueAnswer(DialogAnswer::Ok);
    EntryField* x = mainWindow.Table()->Field(0, StepField::X);
    ASSERT_NE(x, nullptr);
    x->setFocus();
    QTest::keyClicks(x, "12a");
    // Each key goes straight to the table, so the bad text is in the state until the field is
    // left.
    EXPECT_EQ(state.table->Row(0).x, "12a");
    // Losing the focus is what starts the check, and the queued Ok answers its message.
    mainWindow.Table()->Field(1, StepField::X)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.Log(),
              std::vector<std::string>{"message \"Tapwell\" Ok Critical: Non-numeric character in the field. -> Ok"});
    // The refusal empties both the table's value and the field, which would otherwise disagree.
    EXPECT_EQ(state.table->Row(0).x, "");
    EXPECT_EQ(x->text(), "");
}

TEST_F(MainWindowGestureTest, FieldsKeepTheirLengthLimits) {
    EntryField* x = mainWindow.Table()->Field(0, StepField::X);
    EntryField* minutes = mainWindow.Table()->Field(0, StepField::Minutes);
    EntryField* seconds = mainWindow.Table()->Field(0, StepField::Seconds);
    QTest::keyClicks(x, "123456");
    QTest::keyClicks(minutes, "1234");
    QTest::keyClicks(seconds, "123456");
    // Keys past the limit are dropped and the earlier ones stay: 1234 of 123456, and 12 of 1234.
    // Seconds keeps all six.
    EXPECT_EQ(x->text(), "1234");
    EXPECT_EQ(minutes->text(), "12");
    EXPECT_EQ(seconds->text(), "123456");
}

TEST_F(MainWindowGestureTest, AHugeTableCostsOnlyTheWidgetsOfTheRowsInSight) {
    // One more than a signed 16-bit number can hold.
    dialogs.QueueInput(std::string("32768"));
    app.Steps().SetSteps_Click();
    QApplication::processEvents();
    EXPECT_EQ(state.table->RowCount(), 32768);
    EXPECT_LT(mainWindow.findChildren<EntryField*>().size(), 150);
    // The sum is 444.2, rounded to 444: the height stops growing long before 32768 rows.
    EXPECT_EQ(mainWindow.height(), static_cast<int>(std::lround(105 + 298.2 + 37 + 4)));
    // Scrolling to the end binds the last rows.
    app.Editor().Scroll(state.layout->scrollMax);
    QApplication::processEvents();
    // Field gives null for a row that has no widgets at the moment, so callers must check rows out
    // of sight.
    EXPECT_NE(mainWindow.Table()->Field(32767, StepField::X), nullptr);
    EXPECT_EQ(mainWindow.Table()->Field(0, StepField::X), nullptr);
}

TEST_F(MainWindowGestureTest, MinimisingSetsTheCaptionAndRestoringEmptiesIt) {
    mainWindow.showMinimized();
    // The change of window state arrives as an event, and the caption follows it.
    QApplication::processEvents();
    EXPECT_EQ(mainWindow.windowTitle(), "Tapwell v1.2");
    mainWindow.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(mainWindow.windowTitle(), "");
}

}  // namespace
}  // namespace tapwell::test
