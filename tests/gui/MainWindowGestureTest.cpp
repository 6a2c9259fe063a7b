// Gestures on the main window, offscreen, over the application on fakes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <cmath>

#include "app/StepCount.h"
#include "app/StepEditor.h"
#include "helpers/AppFixture.h"
#include "window/EntryField.h"
#include "window/MainWindow.h"
#include "window/PictureWidget.h"

namespace tapwell::test {
namespace {

class MainWindowGestureTest : public AppFixture {
protected:
    MainWindowGestureTest() : window(app) {
        app.SetWindowHost(&window);
        state.options.startMin = false;
        state.options.mouseSaver = false;
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~MainWindowGestureTest() override { app.SetWindowHost(nullptr); }

    void Click(const char* name) {
        auto* picture = window.findChild<PictureWidget*>(name);
        ASSERT_NE(picture, nullptr) << name;
        QTest::mouseClick(picture, Qt::LeftButton);
        QApplication::processEvents();  // the run starts after the release's event
    }

    MainWindow window;
};

TEST_F(MainWindowGestureTest, StartRunsTheTableAndStopResetsTheNumbers) {
    SetSteps({{"10", "20", "0", "0", "2", "0"}});
    window.StateChanged(StateChange::Layout);
    Click("Image5");
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 10,20", "left 10,20", "left 10,20"}));
    state.numberColours[0] = kGreen;
    Click("Image7");
    EXPECT_EQ(state.numberColours[0], kWhite);
}

TEST_F(MainWindowGestureTest, TheModeSwitchGreysTheTableAndTheControlBar) {
    window.MenuItem("OneOrMulti")->trigger();
    EXPECT_TRUE(state.singleMode);
    EXPECT_EQ(window.MenuItem("OneOrMulti")->text(), "Enable Multi-Click Feature");
    EXPECT_FALSE(window.Table()->isEnabled());
    EXPECT_FALSE(window.findChild<PictureWidget*>("Image5")->isEnabled());
    EXPECT_TRUE(window.SinglePanel()->isEnabled());
    window.MenuItem("OneOrMulti")->trigger();
    EXPECT_TRUE(window.Table()->isEnabled());
    EXPECT_FALSE(window.SinglePanel()->isEnabled());
}

TEST_F(MainWindowGestureTest, ThePicturesOfTheDisabledPanelAreDrawnDimmed) {
    // The mean brightness of a picture as the window shows it.
    const auto brightness = [&](const char* name) {
        auto* picture = window.findChild<PictureWidget*>(name);
        const QImage image =
            window.grab(QRect(picture->mapTo(&window, QPoint(0, 0)), picture->size())).toImage();
        long sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) sum += image.pixelColor(x, y).value();
        }
        return static_cast<int>(sum / (image.width() * image.height()));
    };
    const int multiStart = brightness("Image5");
    const int singleStartDisabled = brightness("Image9");
    window.MenuItem("OneOrMulti")->trigger();
    EXPECT_LT(brightness("Image5"), multiStart * 3 / 4);
    EXPECT_GT(brightness("Image9"), singleStartDisabled * 4 / 3);
}

TEST_F(MainWindowGestureTest, ANonNumericFieldIsRefusedWhenLeft) {
    SetSteps({{"", "", "", "", "", ""}, {"", "", "", "", "", ""}});
    window.StateChanged(StateChange::Layout);
    dialogs.QueueAnswer(DialogAnswer::Ok);
    EntryField* x = window.Table()->Field(0, StepField::X);
    ASSERT_NE(x, nullptr);
    x->setFocus();
    QTest::keyClicks(x, "12a");
    EXPECT_EQ(state.table.Row(0).x, "12a");
    window.Table()->Field(1, StepField::X)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.Log(), std::vector<std::string>{
                                 "message \"Tapwell\" Ok Critical: Non-numeric character in the field. -> Ok"});
    EXPECT_EQ(state.table.Row(0).x, "");
    EXPECT_EQ(x->text(), "");
}

TEST_F(MainWindowGestureTest, FieldsKeepTheirLengthLimits) {
    EntryField* x = window.Table()->Field(0, StepField::X);
    EntryField* minutes = window.Table()->Field(0, StepField::Minutes);
    EntryField* seconds = window.Table()->Field(0, StepField::Seconds);
    QTest::keyClicks(x, "123456");
    QTest::keyClicks(minutes, "1234");
    QTest::keyClicks(seconds, "123456");
    EXPECT_EQ(x->text(), "1234");
    EXPECT_EQ(minutes->text(), "12");
    EXPECT_EQ(seconds->text(), "123456");
}

TEST_F(MainWindowGestureTest, AHugeTableCostsOnlyTheWidgetsOfTheRowsInSight) {
    dialogs.QueueInput(std::string("32768"));
    app.Steps().SetSteps_Click();
    QApplication::processEvents();
    EXPECT_EQ(state.table.RowCount(), 32768);
    EXPECT_LT(window.findChildren<EntryField*>().size(), 150);
    EXPECT_EQ(window.height(), static_cast<int>(std::lround(105 + 298.2 + 37 + 4)));
    // Scrolling to the end binds the last rows.
    app.Editor().Scroll(state.layout.scrollMax);
    QApplication::processEvents();
    EXPECT_NE(window.Table()->Field(32767, StepField::X), nullptr);
    EXPECT_EQ(window.Table()->Field(0, StepField::X), nullptr);
}

TEST_F(MainWindowGestureTest, MinimisingSetsTheCaptionAndRestoringEmptiesIt) {
    window.showMinimized();
    QApplication::processEvents();
    EXPECT_EQ(window.windowTitle(), "Tapwell v1.2");
    window.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(window.windowTitle(), "");
}

}  // namespace
}  // namespace tapwell::test
