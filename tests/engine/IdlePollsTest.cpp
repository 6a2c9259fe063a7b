// The window's polls sleep while the desktop is quiet, where the input
// backend says when input arrives; arriving input and runs wake them.

#include <gtest/gtest.h>

#include "helpers/AppFixture.h"

namespace tapwell::test {
namespace {

class IdlePollsTest : public AppFixture {
protected:
    IdlePollsTest() {
        state.options.Edit().startMin = false;
        state.options.Edit().mouseSaver = false;
    }
    // What the backend does as input arrives.
    void UserMoves(int x, int y) {
        desktop.MoveUserPointer(x, y);
        app.InputArrived();
    }
};

TEST_F(IdlePollsTest, WithoutInputWakeUpsThePollsRunAllTheTime) {
    loop.RunFor(10s);
    EXPECT_EQ(loop.ActiveTimers(), 3u);  // live read-out, F12 and F6, Escape
}

TEST_F(IdlePollsTest, AQuietDesktopPutsThePollsToSleepAndInputWakesThem) {
    app.SetInputWakeUps(true);
    loop.RunFor(900ms);
    EXPECT_EQ(loop.ActiveTimers(), 3u) << "still within the quiet time";
    loop.RunFor(400ms);
    EXPECT_EQ(loop.ActiveTimers(), 0u);
    loop.RunFor(1h);  // nothing wakes the program
    EXPECT_EQ(loop.ActiveTimers(), 0u);

    UserMoves(900, 700);
    EXPECT_EQ(loop.ActiveTimers(), 3u);
    loop.RunFor(60ms);
    EXPECT_EQ(state.capture->liveX, "900");  // the read-out caught up within a poll
    EXPECT_EQ(state.capture->liveY, "700");
    loop.RunFor(1200ms);
    EXPECT_EQ(loop.ActiveTimers(), 0u);
}

TEST_F(IdlePollsTest, F12PressedWhileThePollsSleepStillCaptures) {
    app.SetInputWakeUps(true);
    SetSteps({{"", "", "", "", "", ""}, {"", "", "", "", "", ""}});
    loop.RunFor(2s);
    ASSERT_EQ(loop.ActiveTimers(), 0u);
    UserMoves(300, 200);
    loop.RunFor(2s);  // asleep again, with the read-out at 300,200
    ASSERT_EQ(loop.ActiveTimers(), 0u);
    desktop.PressKey(kVkF12);
    app.InputArrived();
    loop.RunFor(150ms);
    desktop.ReleaseKey(kVkF12);
    app.InputArrived();
    loop.RunFor(150ms);
    EXPECT_EQ(state.table->Row(0).x, "300");
    EXPECT_EQ(state.table->Row(0).y, "200");
}

TEST_F(IdlePollsTest, TheSwitchedOnPollsAreTheOnesThatWake) {
    app.SetInputWakeUps(true);
    app.eht_Click();  // the digit keys poll too
    loop.RunFor(2s);
    EXPECT_EQ(loop.ActiveTimers(), 0u);
    app.InputArrived();
    EXPECT_EQ(loop.ActiveTimers(), 4u);
    app.eht_Click();
    app.InputArrived();
    EXPECT_EQ(loop.ActiveTimers(), 3u);
}

// A run keeps every poll running however long it waits without input: the
// Escape poll is the stop's fallback and F6 pauses it.
TEST_F(IdlePollsTest, ARunKeepsThePollsRunningAndEscapeStillStopsIt) {
    app.SetInputWakeUps(true);
    loop.RunFor(2s);
    ASSERT_EQ(loop.ActiveTimers(), 0u);
    SetSteps({{"5", "5", "0", "30", "1", "0"}});
    const TimePoint start = loop.Now();
    loop.At(start + 20s, [&] { desktop.TapKey(kVkEscape); });  // no input reported: only the poll sees it
    app.Command2_Click();
    EXPECT_EQ(desktop.LeftClicks(), 0);
    EXPECT_LE(loop.Now() - start, 20100ms);
    EXPECT_GE(loop.Now() - start, 20s);
}

}  // namespace
}  // namespace tapwell::test
