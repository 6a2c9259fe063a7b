// The main window on Qt's offscreen platform, over the application on fakes.
#include "frontend/qt/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>

#include "helpers/MainWindowFixture.h"

namespace tapwell::test {
namespace {

// Compares what the window shows, from its flags and menu to the hint line, with the application's
// state. Values go one way here: a test edits the state, ShowState brings the window up to date,
// and the menu items or fields are read after that.
class MainWindowTest : public MainWindowFixture {};

TEST_F(MainWindowTest, OpensBorderlessAtItsWidthAndCloses) {
    mainWindow.show();
    // Waits until the window is really on the screen, as show() alone only asks for it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    EXPECT_EQ(mainWindow.objectName(), "frmMain");
    EXPECT_TRUE(mainWindow.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(mainWindow.width(), 259);
    // close() returns true only when the window accepts the close event.
    EXPECT_TRUE(mainWindow.close());
    EXPECT_FALSE(mainWindow.isVisible());
}

TEST_F(MainWindowTest, TheMainMenuHasEveryItemInOrder) {
    QStringList items;
    // Separators become "-", so one comparison covers the texts, their order and the grouping.
    // Items that carry a value, such as "MouseSaver: 60" and the three that say "off", pin the
    // starting options too, so a changed default fails here.
    for (QAction* a : mainWindow.MainMenu()->actions()) items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items, (QStringList{"Enable Single Click Feature",
                                  "-",
                                  "Change # of Steps",
                                  "-",
                                  "Load Settings",
                                  "Save Settings",
                                  "-",
                                  "Show countdown",
                                  "Smooth pointer scroll",
                                  "Minimize on START",
                                  "MouseSaver: 60",
                                  "Mouse saver tolerance: off\u2026",
                                  "Random offset: off\u2026",
                                  "Random timing: off\u2026",
                                  "-",
                                  "Click Detection Enabled",
                                  "Record Steps",
                                  "Record pictures",
                                  "Enable HotKeys",
                                  "Keep Alive!",
                                  "-",
                                  "Start with Windows",
                                  "AutoStart",
                                  "Error Logging",
                                  "-",
                                  "Change Colors",
                                  "-",
                                  "Total Clicks: ",
                                  "-",
                                  "About"}));
    // The fixture turned these two off: the menu shows the state.
    ShowState();
    EXPECT_FALSE(mainWindow.MenuItem("StartMin")->isChecked());
    EXPECT_FALSE(mainWindow.MenuItem("mousesaver")->isChecked());
    EXPECT_FALSE(mainWindow.MenuItem("showcount")->isChecked());
    // One checked item among the unchecked ones shows that the marks are not simply all cleared.
    EXPECT_TRUE(mainWindow.MenuItem("lctc")->isChecked());
}

// Humanising is never on unseen: the three items show their numbers as the
// state has them, at once and each time the menu opens.
TEST_F(MainWindowTest, TheNumberItemsShowTheNumbersInUse) {
    // Three different numbers, so an item that reads its neighbour's option is noticed.
    state.options.Edit().saverTolerance = 3;
    state.options.Edit().jitterPixels = 5;
    state.options.Edit().jitterPercent = 20;
    ShowState();
    // The texts hold characters outside ASCII, the ellipsis and the plus-minus sign, so they are
    // decoded explicitly as UTF-8.
    EXPECT_EQ(mainWindow.MenuItem("savertol")->text(), QString::fromUtf8("Mouse saver tolerance: 3 px\u2026"));
    EXPECT_EQ(mainWindow.MenuItem("jitterpx")->text(), QString::fromUtf8("Random offset: 5 px\u2026"));
    EXPECT_EQ(mainWindow.MenuItem("jitterpct")->text(), QString::fromUtf8("Random timing: \u00b120 %\u2026"));
    // Back to zero after 5: the item must say "off" rather than "0 px", and must not keep the old
    // number.
    state.options.Edit().jitterPixels = 0;
    ShowState();
    EXPECT_EQ(mainWindow.MenuItem("jitterpx")->text(), QString::fromUtf8("Random offset: off\u2026"));
}

TEST_F(MainWindowTest, TheHintLineShowsTheEngineState) {
    state.hint.Edit().text = "3.0";
    ShowState();
    auto* hint = mainWindow.findChild<QLineEdit*>("Text43");
    // Stops the test here, since the lines below dereference the pointer.
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), "3.0");
    // The line only reports; the user cannot type into it.
    EXPECT_TRUE(hint->isReadOnly());
}

}  // namespace
}  // namespace tapwell::test
