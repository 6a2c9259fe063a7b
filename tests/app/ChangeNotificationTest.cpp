// How the window learns what to draw: every write of a state part marks the
// part, and the window is told the marked parts once per turn of the loop.

#include <gtest/gtest.h>

#include <memory>

#include "app/StepEditor.h"
#include "app/Tapwell.h"
#include "helpers/ChangeLog.h"
#include "helpers/TempFolder.h"
#include "options/OptionsMenu.h"
#include "platform/fake/FakeAutostart.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeSystemInfo.h"
#include "platform/fake/RecordingShell.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/fake/VirtualEventLoop.h"

namespace tapwell {
namespace {

TEST(StatePart, EditMarksItsPartAndSetOnlyWhenTheValueDiffers) {
    EngineState state;
    EXPECT_TRUE(state.Changes().Pending().Empty());
    state.hint.Edit().text = "3.0";
    state.run.Edit().totalClicks = "4";
    EXPECT_EQ(state.Changes().Take(), (StateChanges{StateChange::Hint, StateChange::Run}));
    EXPECT_TRUE(state.Changes().Pending().Empty());  // taken

    state.capture.Set(&CaptureState::liveX, std::string("-1280"));
    EXPECT_EQ(state.Changes().Take(), StateChanges{StateChange::Capture});
    state.capture.Set(&CaptureState::liveX, std::string("-1280"));  // a poll that saw no move
    EXPECT_TRUE(state.Changes().Pending().Empty());
    EXPECT_EQ(state.capture->liveX, "-1280");
}

TEST(StatePart, PaintingANumberItAlreadyHasOrARowThatIsNotThereMarksNothing) {
    EngineState state;
    state.PaintNumber(0, kWhite);  // its colour already
    state.PaintNumber(5, kRed);    // no such row
    EXPECT_TRUE(state.Changes().Pending().Empty());
    state.PaintNumber(0, kRed);
    EXPECT_EQ(state.Changes().Take(), StateChanges{StateChange::StepColours});
    // Reading a row does not count as writing it.
    ASSERT_NE(state.RowOrNull(0), nullptr);
    EXPECT_TRUE(state.Changes().Pending().Empty());
    state.EditRow(0)->x = "7";
    EXPECT_EQ(state.Changes().Take(), StateChanges{StateChange::Table});
}

TEST(ChangeMarks, OnlyTheFirstMarkAfterATakeWakesTheLoop) {
    ChangeMarks marks;
    int wakeUps = 0;
    marks.SetWakeUp([&] { ++wakeUps; });
    marks.Mark(StateChange::Hint);
    marks.Mark(StateChange::Table);
    marks.Mark(StateChange::Hint);
    EXPECT_EQ(wakeUps, 1);
    marks.Take();
    marks.Mark(StateChange::Options);
    EXPECT_EQ(wakeUps, 2);
}

class ChangeNotificationTest : public ::testing::Test {
protected:
    ChangeNotificationTest() { app->SetWindowHost(&window); }

    test::TempFolder folder;
    VirtualEventLoop loop;
    FakeDesktop desktop;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    FakeSystemInfo system;
    FakeAutostart autostart;
    test::ChangeLog window;
    std::unique_ptr<Tapwell> app =
        std::make_unique<Tapwell>(TapwellServices{desktop, loop, dialogs, shell, system, autostart}, folder.Path());
};

TEST_F(ChangeNotificationTest, HandlersInOneTurnAreToldOnceWithEveryPartTheyChanged) {
    app->SetOnTop(true);
    app->ShowHint("LOOP");
    app->Editor().OneOrMulti_Click();
    app->Options().showcount_Click();
    EXPECT_TRUE(window.turns.empty());  // not from inside the handlers
    loop.Pump();
    ASSERT_EQ(window.turns.size(), 1u);
    EXPECT_EQ(window.turns[0],
              (StateChanges{StateChange::Run, StateChange::Hint, StateChange::Layout, StateChange::Options}));
    // A turn with nothing changed tells nothing.
    loop.Pump();
    EXPECT_EQ(window.turns.size(), 1u);
    // The next change comes on the next turn, alone.
    app->SetSingleClickLoop(true);
    loop.Pump();
    ASSERT_EQ(window.turns.size(), 2u);
    EXPECT_EQ(window.turns[1], StateChanges{StateChange::Single});
}

TEST_F(ChangeNotificationTest, AHandlerThatChangesNothingTellsNothing) {
    loop.Pump();
    window.turns.clear();
    app->ShowHint("");         // the hint line is empty already
    app->SetTableLoop(false);  // and LOOP off
    loop.Pump();
    EXPECT_TRUE(window.turns.empty());
}

TEST_F(ChangeNotificationTest, ATurnAfterTheApplicationIsGoneDoesNothing) {
    app->SetOnTop(true);  // a turn is asked for
    app.reset();
    loop.Pump();  // must not reach the application or its window
    EXPECT_TRUE(window.turns.empty());
}

}  // namespace
}  // namespace tapwell
