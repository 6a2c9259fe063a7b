// The main window on Qt's offscreen platform, over the application on fakes.
#include "window/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>

#include "helpers/AppFixture.h"

namespace tapwell::test {
namespace {

class MainWindowTest : public AppFixture {
protected:
    MainWindowTest() : window(app) { app.SetWindowHost(&window); }
    ~MainWindowTest() override { app.SetWindowHost(nullptr); }
    MainWindow window;
};

TEST_F(MainWindowTest, OpensBorderlessAtItsWidthAndCloses) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.objectName(), "frmMain");
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.width(), 259);
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, TheMainMenuHasEveryItemInOrder) {
    QStringList items;
    for (QAction* a : window.MainMenu()->actions()) items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items, (QStringList{"Enable Single Click Feature", "-", "Change # of Steps", "-", "Load Settings",
                                  "Save Settings", "-", "Show countdown", "Smooth pointer scroll", "Minimize on START",
                                  "MouseSaver: 60", "-", "Click Detection Enabled", "Enable HotKeys", "Keep Alive!",
                                  "-", "Start with Windows", "AutoStart", "Error Logging", "-", "Change Colors", "-",
                                  "Total Clicks: ", "-", "About"}));
    EXPECT_TRUE(window.MenuItem("StartMin")->isChecked());
    EXPECT_TRUE(window.MenuItem("mousesaver")->isChecked());
    EXPECT_FALSE(window.MenuItem("showcount")->isChecked());
    EXPECT_TRUE(window.MenuItem("lctc")->isChecked());
}

TEST_F(MainWindowTest, TheHintLineShowsTheEngineState) {
    state.hint.text = "3.0";
    window.StateChanged(StateChange::Hint);
    auto* hint = window.findChild<QLineEdit*>("Text43");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), "3.0");
    EXPECT_TRUE(hint->isReadOnly());
}

}  // namespace
}  // namespace tapwell::test
