// The step number's menu of the main window, offscreen, over the application
// on fakes: the items of a step's wait for the screen stand in it as the
// menu model lists them, and choosing each reaches its handler.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/MenuModel.h"
#include "app/StepCount.h"
#include "app/StepWaitEditor.h"
#include "helpers/MainWindowFixture.h"
#include "settings/ProfileFile.h"

namespace tapwell::test {
namespace {

class StepWaitMenuTest : public MainWindowFixture {
protected:
    StepWaitMenuTest() : MainWindowFixture(kWithScreen) {
        SetSteps(
            {{"10", "10", "0", "1", "1", "0"}, {"20", "20", "0", "1", "1", "0"}, {"30", "30", "0", "1", "1", "0"}});
        state.layout.Edit() = StepCount::ComputeLayout(3, 3);
        ShowState();
    }
    QLabel* Number(int row) { return Named<QLabel>(Indexed("Label8", row)); }
    // Presses the row's number and chooses the item from the menu that opens.
    void Choose(int row, const char* item) {
        PopupChooser chooser(item);
        UserClick(Number(row));
        QApplication::processEvents();
        ASSERT_EQ(chooser.menuName, menu_model::kNoteMenu);
        ASSERT_TRUE(chooser.chosen) << item;
        ShowState();
    }
    const StepCondition& WaitOf(int row) const { return state.table->Row(row).wait; }
};

TEST_F(StepWaitMenuTest, TheNumbersMenuHasTheModelsItemsInItsOrder) {
    QStringList names, captions;
    PopupChooser chooser("", [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            names << action->objectName();
            captions << action->text();
        }
    });
    UserClick(Number(1));
    QApplication::processEvents();
    ASSERT_EQ(chooser.menuName, menu_model::kNoteMenu);
    QStringList expectedNames, expectedCaptions;
    for (const menu_model::Entry& e : menu_model::Entries()) {
        if (std::string_view(e.menu) != menu_model::kNoteMenu || e.kind == menu_model::Kind::Separator) continue;
        expectedNames << e.name;
        expectedCaptions << QString::fromUtf8(e.caption);
    }
    EXPECT_EQ(names, expectedNames);
    EXPECT_EQ(captions, expectedCaptions);
    for (const char* item : {"waitcolour", "waitpicture", "waitoptions", "nowait"}) {
        EXPECT_TRUE(names.contains(item)) << item;
    }
}

TEST_F(StepWaitMenuTest, ChoosingEachItemReachesItsHandlerForTheRowPressed) {
    screen.Fill({300, 200, 1, 1}, MakePixel(0, 0, 255), loop.Now());
    Choose(2, "waitcolour");
    EXPECT_EQ(HintLine().toStdString(), "Colour 3: F12 or Esc");
    // Hovering the window on the way to the target leaves it.
    UserMove(Named<QWidget>("Image5"), QPoint(3, 3));
    ShowState();
    EXPECT_EQ(HintLine().toStdString(), StepWaitEditor::ColourPickHint(2));
    desktop.MoveUserPointer(300, 200);
    desktop.PressKey(kVkF12);
    loop.RunFor(150ms);
    desktop.ReleaseKey(kVkF12);
    loop.RunFor(150ms);
    ShowState();
    EXPECT_EQ(WaitOf(2).kind, "colour");
    EXPECT_EQ(WaitOf(2).colour, std::to_string(255 << 16));
    EXPECT_EQ(HintLine().toStdString(), "3: #0000FF at 300,200");
    ExpectShownWhole(Named<QLineEdit>("Text43"));

    picker.regions.push_back(ScreenRect{0, 0, 16, 16});
    picker.confirmations.push_back(true);
    Choose(0, "waitpicture");
    EXPECT_EQ(picker.prompts.size(), 1u);
    EXPECT_EQ(WaitOf(0).picture, "step1-picture.png");
    EXPECT_TRUE(std::filesystem::exists(folder / "step1-picture.png"));

    dialogs.QueueInput("12");
    dialogs.QueueInput("stop");
    Choose(0, "waitoptions");
    EXPECT_EQ(WaitOf(0).timeout, "12");
    EXPECT_EQ(WaitOf(0).onTimeout, "stop");

    Choose(2, "nowait");
    EXPECT_TRUE(WaitOf(2).Empty());
    const ProfileFile stored = ProfileFile::FromBytes(folder.Read("Settings.ini"));
    EXPECT_EQ(stored.Get("WaitFor", "2"), std::nullopt);
    EXPECT_EQ(stored.Read("WaitFor", "0"), "picture");
    EXPECT_EQ(stored.Read("WaitTimeout", "0"), "12");
    EXPECT_EQ(dialogs.UnscriptedCount(), 0);
}

// The instruction of a colour pick is drawn whole in the small hint box for
// the first thousand rows; beyond, its beginning shows and the whole of it
// when the pointer rests on the box.
TEST_F(StepWaitMenuTest, TheInstructionOfAPickFitsTheHintLine) {
    auto* hint = Named<QLineEdit>("Text43");
    for (int row : {0, 9, 98, 998}) {
        SCOPED_TRACE(row);
        state.hint.Edit().text = StepWaitEditor::ColourPickHint(row);
        ShowState();
        ExpectShownWhole(hint);
        EXPECT_EQ(hint->toolTip(), "");
    }
    state.hint.Edit().text = StepWaitEditor::ColourPickHint(kMaxSteps - 1);
    ShowState();
    EXPECT_EQ(hint->toolTip().toStdString(), StepWaitEditor::ColourPickHint(kMaxSteps - 1));
}

}  // namespace
}  // namespace tapwell::test
