// "Enable HotKeys" chosen from the main menu, offscreen over the application
// on fakes: the desktop is asked for the digits, the check mark follows,
// and where the desktop takes the digits from the windows, or cannot hear
// them, the hint line says so whole in its small box.
#include <gtest/gtest.h>

#include "helpers/MainWindowFixture.h"

namespace tapwell::test {
namespace {

class HotKeysMenuTest : public MainWindowFixture {
protected:
    // Opens the main menu with a right press, as the user does, and chooses the item.
    void ChooseEnableHotKeys() {
        PopupChooser chooser("eht", [](QMenu*) {});
        UserClick(Named<QWidget>("Frame1"), Qt::RightButton, QPoint(4, 60));
        EXPECT_TRUE(chooser.chosen);
        ShowState();
    }
};

TEST_F(HotKeysMenuTest, TheHintSaysWholeWhatBecomesOfTheDigits) {
    struct Case {
        DigitKeys digits;
        const char* hint;
    };
    const Case cases[] = {
        {DigitKeys::Taken, kDigitKeysTaken},
        {DigitKeys::NotHeard, kDigitKeysNotHeard},
    };
    std::vector<bool> asked;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        desktop.SetDigitKeys(c.digits);
        ChooseEnableHotKeys();
        EXPECT_TRUE(mainWindow.MenuItem("eht")->isChecked());
        EXPECT_EQ(HintLine().toStdString(), c.hint);
        ExpectShownWhole(Named<QLineEdit>("Text43"));

        ChooseEnableHotKeys();
        EXPECT_FALSE(mainWindow.MenuItem("eht")->isChecked());
        asked.insert(asked.end(), {true, false});
        EXPECT_EQ(desktop.DigitKeyChanges(), asked);
    }
}

}  // namespace
}  // namespace tapwell::test
