// The main menu's "Record Steps": where it sits, its check mark, the hint
// line's count, and clicks on the program's own window left out, offscreen,
// over the application on fakes.
#include <gtest/gtest.h>

#include "helpers/MainWindowFixture.h"
#include "app/StepRecording.h"
#include "platform/fake/FakeInputRecorder.h"

namespace tapwell::test {
namespace {

class RecordStepsMenuTest : public MainWindowFixture {
protected:
    RecordStepsMenuTest() { desktop.SetRecorder(&recorder); }

    // Opens the main menu with a right press, as the user does, and chooses the item.
    QStringList ChooseFromMenu(const QString& item) {
        QStringList visibleItems;
        PopupChooser chooser(item, [&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                if (action->isVisible() && !action->isSeparator()) visibleItems << action->objectName();
            }
        });
        UserClick(Named<QWidget>("Frame1"), Qt::RightButton, QPoint(4, 60));
        EXPECT_EQ(chooser.menuName, "menu");
        if (visibleItems.contains(item)) {
            EXPECT_TRUE(chooser.chosen);
        }
        return visibleItems;
    }
    // Lets virtual time pass so the recording's poll runs, then draws.
    void Settle() {
        loop.RunFor(std::chrono::milliseconds(60));
        ShowState();
    }

    FakeInputRecorder recorder{loop};
};

TEST_F(RecordStepsMenuTest, TheItemSitsAfterClickDetectionAndCarriesTheRecordingsMark) {
    const QStringList items = ChooseFromMenu("recsteps");
    const qsizetype at = items.indexOf("recsteps");
    ASSERT_GT(at, 0) << items.join(" ").toStdString();
    EXPECT_EQ(items[at - 1], "CD");
    QAction* item = mainWindow.MenuItem("recsteps");
    EXPECT_EQ(item->text(), "Record Steps");
    EXPECT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(recorder.Listening());
    ShowState();
    EXPECT_EQ(HintLine().toStdString(), "Rec 0, Esc ends");

    ChooseFromMenu("recsteps");
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(recorder.Listening());
    ShowState();
    EXPECT_EQ(HintLine().toStdString(), "");
}

TEST_F(RecordStepsMenuTest, TheHintCountsClicksElsewhereAndNotOnTheWindow) {
    ChooseFromMenu("recsteps");
    const QPoint outside = mainWindow.frameGeometry().bottomRight() + QPoint(40, 40);
    recorder.UserClick({outside.x(), outside.y()});
    Settle();
    EXPECT_EQ(HintLine().toStdString(), "Rec 1, Esc ends");

    const QPoint onWindow = mainWindow.mapToGlobal(Named<QWidget>("Frame1")->geometry().center());
    recorder.UserClick({onWindow.x(), onWindow.y()});
    Settle();
    EXPECT_EQ(HintLine().toStdString(), "Rec 1, Esc ends");

    recorder.UserClick({outside.x() + 5, outside.y()}, ClickButton::Right);
    Settle();
    EXPECT_EQ(HintLine().toStdString(), "Rec 2, Esc ends");
    EXPECT_EQ(state.table->StepCountText(), "2");
    EXPECT_EQ(state.table->Row(1).x, std::to_string(outside.x() + 5));

    auto* hint = Named<QLineEdit>("Text43");
    EXPECT_EQ(hint->cursorPosition(), 0);
    ExpectShownWhole(hint);

    recorder.UserKey(KeyStroke{NamedKey::Escape, 0});
    Settle();
    EXPECT_EQ(HintLine().toStdString(), "");
    EXPECT_FALSE(mainWindow.MenuItem("recsteps")->isChecked());
    EXPECT_EQ(hint->toolTip().toStdString(), "");
}

// The box is small: every count's hint is drawn whole in it, and hovering
// the window on the way to the menu leaves it there.
TEST_F(RecordStepsMenuTest, TheRecordingsHintIsShownWholeAndSurvivesHovering) {
    ChooseFromMenu("recsteps");
    auto* hint = Named<QLineEdit>("Text43");
    for (const char* shown : {"Rec 0, Esc ends", "Rec 12, Esc ends", "Rec 32768, Esc ends"}) {
        SCOPED_TRACE(shown);
        state.hint.Edit().text = shown;
        ShowState();
        ASSERT_EQ(HintLine().toStdString(), shown);
        ExpectShownWhole(hint);
    }
    state.hint.Edit().text = StepRecording::HintText(3);
    ShowState();
    for (const char* over : {"Image5", "Image7", "Image18", "Text1", "Frame1"}) {
        UserMove(Named<QWidget>(over), QPoint(3, 3));
        ShowState();
        EXPECT_EQ(HintLine().toStdString(), "Rec 3, Esc ends") << over;
    }
    // Once it has ended, hovering shows the buttons' hints again.
    recorder.UserKey(KeyStroke{NamedKey::Escape, 0});
    Settle();
    UserMove(Named<QWidget>("Image5"), QPoint(3, 3));
    ShowState();
    EXPECT_EQ(HintLine().toStdString(), "START");
}

// "Record pictures" follows Record Steps, checks and unchecks, and the
// hint of a recording whose clicks go without pictures is drawn whole.
TEST_F(RecordStepsMenuTest, RecordPicturesFollowsRecordStepsWithItsOwnMark) {
    const QStringList items = ChooseFromMenu("recpics");
    const qsizetype at = items.indexOf("recpics");
    ASSERT_GT(at, 0) << items.join(" ").toStdString();
    EXPECT_EQ(items[at - 1], "recsteps");
    QAction* item = mainWindow.MenuItem("recpics");
    EXPECT_EQ(item->text(), "Record pictures");
    EXPECT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(state.options->recordPictures);
    EXPECT_FALSE(state.options->recordSteps);

    ChooseFromMenu("recsteps");
    auto* hint = Named<QLineEdit>("Text43");
    for (int steps : {1, 12, 32768}) {
        SCOPED_TRACE(steps);
        state.hint.Edit().text = StepRecording::NoPicturesHint(steps);
        ShowState();
        ASSERT_EQ(HintLine().toStdString(), StepRecording::NoPicturesHint(steps));
        ExpectShownWhole(hint);
    }
    ChooseFromMenu("recsteps");
    ChooseFromMenu("recpics");
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(state.options->recordPictures);
}

TEST_F(RecordStepsMenuTest, WithoutARecorderTheMenuHasNoSuchItem) {
    desktop.SetRecorder(nullptr);
    const QStringList items = ChooseFromMenu("recsteps");
    EXPECT_FALSE(items.contains("recsteps"));
    EXPECT_FALSE(items.contains("recpics"));
    EXPECT_TRUE(items.contains("CD"));
    EXPECT_FALSE(state.options->recordSteps);
}

}  // namespace
}  // namespace tapwell::test
