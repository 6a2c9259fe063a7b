// tapwell --stop, --pause and --capture as the running program takes them: as
// taps of Escape, F6 and F12, through the same polls, in virtual time.
#include "app/OutsideCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/AppFixture.h"

namespace tapwell::test {
namespace {

// Tapwell over the keys from outside, as the programs set it up.
class OutsideCommandsTest : public ::testing::Test {
protected:
    OutsideCommandsTest() { app.SetWindowHost(&window); }

    void SetSteps(const std::vector<std::vector<std::string>>& rows) { FillSteps(state, rows); }
    std::vector<std::string> Positions() const {
        std::vector<std::string> out;
        for (const Step& s : state.table->Rows()) out.push_back(s.x + "," + s.y);
        return out;
    }

    TempFolder folder;
    VirtualEventLoop loop;
    TimedDesktop desktop{loop};
    KeysFromOutside keys{desktop};
    ScriptedDialogs dialogs{&loop};
    RecordingShell shell;
    FakeSystemInfo system;
    FakeAutostart autostart;
    Tapwell app{TapwellServices{keys, loop, dialogs, shell, system, autostart}, folder.Path()};
    EngineState& state = app.EditState();
    RecordingWindow window{state};
};

TEST_F(OutsideCommandsTest, StopDuringALongWaitEndsTheRunAtOnceWithNothingClicked) {
    SetSteps({{"400", "300", "1", "0", "1", "0"}});
    state.run.Edit().tableLoop = false;
    // Not even the 100 ms Escape poll is needed: the command acts as it comes.
    app.SetEscapePollOn(false);
    bool taken = false;
    loop.At(VirtualEventLoop::kStart + 2s, [&] { taken = TakeOutsideCommand("stop", keys, app); });
    app.Command2_Click();
    EXPECT_TRUE(taken);
    EXPECT_TRUE(state.run->stopRequested);
    EXPECT_FALSE(state.run->runActive);
    EXPECT_EQ(desktop.LeftClicks() + desktop.RightClicks(), 0);
    // Stopped in the wait at 2 s, not at its end a minute later.
    EXPECT_LT(loop.Elapsed(), 3s);
}

TEST_F(OutsideCommandsTest, PauseShowsTheBoxThatF6ShowsAndHoldsTheRunUntilItCloses) {
    SetSteps({{"400", "300", "0", "1", "1", "0"}});
    state.run.Edit().tableLoop = false;
    dialogs.QueueAnswer(DialogAnswer::Ok, 5s);
    loop.At(VirtualEventLoop::kStart + 500ms, [&] { EXPECT_TRUE(TakeOutsideCommand("pause", keys, app)); });
    app.Command2_Click();
    EXPECT_EQ(dialogs.Log(),
              std::vector<std::string>{"message \"PAUSED\" Ok None: Paused. Press OK to resume. -> Ok held 5000ms"});
    // The step's 1 s wait ran on under the box; the click came as it closed.
    ASSERT_EQ(desktop.ClickTimes().size(), 1u);
    EXPECT_GE(desktop.ClickTimes()[0], 5500ms);
    EXPECT_LT(desktop.ClickTimes()[0], 5700ms);
}

TEST_F(OutsideCommandsTest, CaptureFillsTheCaptureRowAsF12DoesAndMovesOnToTheNext) {
    SetSteps({{"", "", "0", "1", "1", "0"}, {"", "", "0", "1", "1", "0"}, {"", "", "0", "1", "1", "0"}});
    // Each capture as the pointer stands somewhere else; the last with F12 itself.
    desktop.MoveUserPointer(111, 222);
    loop.RunFor(200ms);
    EXPECT_TRUE(TakeOutsideCommand("capture", keys, app));
    loop.RunFor(300ms);
    desktop.MoveUserPointer(333, 444);
    loop.RunFor(200ms);
    EXPECT_TRUE(TakeOutsideCommand("capture", keys, app));
    loop.RunFor(300ms);
    EXPECT_EQ(state.capture->captureRow, 2);
    desktop.MoveUserPointer(555, 66);
    loop.RunFor(200ms);
    desktop.TapKey(kVkF12);
    loop.RunFor(300ms);
    EXPECT_EQ(Positions(), (std::vector<std::string>{"111,222", "333,444", "555,66"}));
    // The last row filled: the next capture goes to the first.
    EXPECT_EQ(state.capture->captureRow, 0);
    EXPECT_FALSE(state.capture->f12Held);
}

TEST_F(OutsideCommandsTest, ALineThatIsNoCommandDoesNothing) {
    SetSteps({{"", "", "0", "1", "1", "0"}});
    state.single.Edit().loop = true;
    desktop.MoveUserPointer(10, 20);
    for (const char* line : {"", "STOP", "stop\n", " pause", "capture now", "quit", "\xff\xfe"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(TakeOutsideCommand(line, keys, app));
        loop.RunFor(500ms);
    }
    EXPECT_TRUE(dialogs.Log().empty());
    EXPECT_TRUE(state.single->loop);  // a stop would have cleared it
    EXPECT_EQ(Positions(), std::vector<std::string>{","});
    EXPECT_EQ(state.capture->captureRow, 0);
}

}  // namespace
}  // namespace tapwell::test
