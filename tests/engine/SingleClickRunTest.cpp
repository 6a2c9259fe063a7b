// The single-click run on a simulated desktop in virtual time.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ActionReport.h"
#include "helpers/AppFixture.h"

namespace tapwell::test {
namespace {

class SingleClickRunTest : public AppFixture {
protected:
    void SetJob(std::string x, std::string y, std::string min, std::string sec, std::string clicks) {
        state.single.Edit().job =
            SingleClickJob{std::move(x), std::move(y), std::move(min), std::move(sec), std::move(clicks)};
    }
};

TEST_F(SingleClickRunTest, LoopOffWaitsOnceActsOnceAndStops) {
    SetJob("100", "200", "0", "3", "3");
    app.Command3_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 100,200", "left 100,200", "left 100,200", "left 100,200"}));
    EXPECT_DOUBLE_EQ(Seconds(desktop.ClickTimes()[0]), 3.0);
    EXPECT_EQ(state.run->totalClicks, "1");
    EXPECT_TRUE(state.run->stopRequested);  // ended through the stop routine
    EXPECT_EQ(app.Settings().ReadSetting("Time", "X"), "100");
    EXPECT_EQ(app.Settings().ReadSetting("Time", "#"), "3");
}

TEST_F(SingleClickRunTest, LoopRepeatsAfterEachWaitUntilStopped) {
    SetJob("1", "2", "0", "1", "1");
    state.single.Edit().loop = true;
    loop.At(At(3500ms), [&] { desktop.TapKey(kVkEscape); });
    app.Command3_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.LeftClicks(), 3);
    EXPECT_FALSE(state.single->loop);  // the stop routine switched LOOP off
}

TEST_F(SingleClickRunTest, SwitchingLoopOffDuringTheRunStopsIt) {
    SetJob("1", "2", "0", "1", "1");
    state.single.Edit().loop = true;
    loop.At(At(1500ms), [&] { app.SetSingleClickLoop(false); });
    app.Command3_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.LeftClicks(), 1);
    EXPECT_LE(Seconds(loop.Elapsed()), 1.6);
}

TEST_F(SingleClickRunTest, RightClickAndACountOfZeroStillCountTheAction) {
    SetJob("1", "2", "0", "0", "0");
    state.single.Edit().leftClick = false;
    state.single.Edit().rightClick = true;
    app.Command3_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.Log(), std::vector<std::string>{"set 1,2"});
    EXPECT_FALSE(desktop.MoveHeld());  // no click took the move: it was sent on its own
    EXPECT_EQ(state.run->totalClicks, "1");
}

TEST_F(SingleClickRunTest, SendTextClicksOnceTypesAndUnchecksItself) {
    SetJob("4", "5", "0", "0", "2");
    state.single.Edit().leftClick = false;
    state.single.Edit().sendText = true;
    state.single.Edit().sendTextValue = "ab";
    app.Command3_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 4,5", "left 4,5", "keys: a b"}));
    EXPECT_FALSE(state.single->sendText);
    EXPECT_EQ(state.single->sendTextValue, "ab");
}

// What the desktop has no key for is told once; the rest is typed.
TEST_F(SingleClickRunTest, KeysTheDesktopCannotTypeAreReportedAndTheRestIsTyped) {
    desktop.SetUntypable(U"中");
    SetJob("4", "5", "0", "0", "2");
    state.single.Edit().leftClick = false;
    state.single.Edit().sendText = true;
    state.single.Edit().sendTextValue = "a中b中";
    app.Command3_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 4,5", "left 4,5", "keys: a 中 b 中"}));
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].text,
              "Error: Single-Click: this desktop has no key for 中, so those keys were not typed (2 left out); the "
              "rest of the text was.\r\nMake sure you have proper characters in the field boxes,\r\nif nothing "
              "helps, delete your Settings.ini");
}

TEST_F(SingleClickRunTest, EmptyFieldsAreMarkedRedAndNothingRuns) {
    SetJob("", "5", "", "1", "");
    dialogs.QueueAnswer(DialogAnswer::Ok);
    app.Command3_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(dialogs.Log(), std::vector<std::string>{
                                 "message \"Tapwell v1.2\" Ok Critical: Please select X and Y coordinates -> Ok"});
    EXPECT_EQ(state.single->emptyMarks, (std::array<bool, 4>{true, false, true, false}));
    EXPECT_EQ(window.calls, std::vector<std::string>{"focus live x"});
    EXPECT_TRUE(desktop.Log().empty());
    EXPECT_EQ(loop.Elapsed(), Clock::duration::zero());
}

TEST_F(SingleClickRunTest, AFieldThatIsNotANumberEndsTheRunThroughTheErrorStep) {
    SetJob("1", "2", "0", "0", "");  // empty clicks: the burst cannot convert it
    state.single.Edit().loop = true;
    app.Command3_Click();
    loop.Pump();  // the loop turns once the handler returns
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].text,
              "Error: Type mismatch\r\nMake sure you have proper characters in the field boxes,\r\n"
              "if nothing helps, delete your Settings.ini");
    EXPECT_EQ(dialogs.Requests()[0].icon, MessageIcon::Exclamation);
    EXPECT_FALSE(state.run->stopRequested);  // an error end is no stop
    EXPECT_TRUE(state.single->loop);
    EXPECT_EQ(desktop.Log(), std::vector<std::string>{"set 1,2"});
}

TEST_F(SingleClickRunTest, WithLoggingOnTheErrorIsLoggedAsStartButton) {
    SetJob("x", "2", "0", "0", "1");
    state.options.Edit().errorLogging = true;
    dialogs.QueueAnswer(DialogAnswer::No);
    app.Command3_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(folder.Read("Error.log"), "Tapwell Type mismatch 13 StartButton\r\n");
}

TEST_F(SingleClickRunTest, AStopDuringTheWaitEndsWithoutMovingThePointer) {
    SetJob("1", "2", "1", "0", "1");
    loop.At(At(10s), [&] { app.StopRun(); });
    app.Command3_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_TRUE(desktop.Log().empty());
}

TEST_F(SingleClickRunTest, NeverStartsTheMouseSaverWatch) {
    state.options.Edit().mouseSaver = true;
    SetJob("1", "2", "0", "1", "1");
    loop.At(At(500ms), [&] { EXPECT_FALSE(app.Timers().saverWatch->Enabled()); });
    app.Command3_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.LeftClicks(), 1);
}

// A wait the loop ends a moment short of its deadline: the job's move, clicks
// and typing still go out at the deadline, and the next wait counts from there.
TEST_F(SingleClickRunTest, AWaitEndedEarlyStillActsAtItsDeadline) {
    loop.EndWaitsBeforeActions(1ms);
    SetJob("100", "200", "0", "3", "2");
    state.single.Edit().loop = true;
    state.single.Edit().sendText = true;
    state.single.Edit().sendTextValue = "ab";
    loop.At(At(7s), [&] { desktop.TapKey(kVkEscape); });
    app.Command3_Click();
    loop.Pump();
    EXPECT_EQ(desktop.SentAt(), (std::vector<std::string>{"set at 3000 ms", "left at 3000 ms", "keys at 3000 ms",
                                                          "set at 6000 ms", "left at 6000 ms"}));
    EXPECT_GE(loop.EarlyEnds(), 2);
}

// What the layout lacks is not typed, and is said.
TEST_F(SingleClickRunTest, SendTextReportsTheCharactersTheLayoutLacks) {
    SetJob("4", "5", "0", "0", "1");
    state.single.Edit().leftClick = false;
    state.single.Edit().sendText = true;
    state.single.Edit().sendTextValue = "a€b";
    desktop.SetMissingCharacters(U"€");
    app.Command3_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 4,5", "left 4,5", "keys: a b"}));
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_NE(dialogs.Requests()[0].text.find(
                  "Single-Click: this desktop has no key for €, so those keys were not typed (1 left out); the rest "
                  "of the text was."),
              std::string::npos)
        << dialogs.Requests()[0].text;
}

// What the desktop could not type is not counted as typed.
TEST_F(SingleClickRunTest, SendTextCountsOnlyWhatTheDesktopTyped) {
    SetJob("4", "5", "0", "0", "1");
    state.single.Edit().leftClick = false;
    state.single.Edit().sendText = true;
    state.single.Edit().sendTextValue = "a€b中";
    desktop.SetMissingCharacters(U"€");
    desktop.SetUntypable(U"中");
    std::vector<std::uint64_t> typed;
    app.SetActionObserver([&](const ActionReport& action) { typed.push_back(action.typed); });
    app.Command3_Click();
    loop.Pump();  // the loop turns once the handler returns
    app.SetActionObserver({});
    EXPECT_EQ(typed, std::vector<std::uint64_t>{2});
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_NE(dialogs.Requests()[0].text.find("Single-Click: this desktop has no key for €中, so those keys were not "
                                              "typed (2 left out); the rest of the text was."),
              std::string::npos)
        << dialogs.Requests()[0].text;
}

}  // namespace
}  // namespace tapwell::test
