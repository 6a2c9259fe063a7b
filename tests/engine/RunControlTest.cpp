// The stop routine, Escape and F6, and the countdown of the waits.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/NumberText.h"
#include "helpers/AppFixture.h"

namespace tapwell::test {
namespace {

class RunControlTest : public AppFixture {};

TEST_F(RunControlTest, EscapeWhileIdleResetsTheLookAndNothingElse) {
    SetSteps({{"", "", "", "", "", ""}, {"", "", "", "", "", ""}});
    state.numberColours.Edit() = {kRed, kGreen};
    state.single.Edit().loop = true;
    app.CD_Click();
    desktop.TapKey(kVkEscape);
    loop.RunFor(100ms);
    EXPECT_EQ(window.Colours(), "WW");
    EXPECT_FALSE(state.single->loop);
    EXPECT_FALSE(state.options->clickDetection);
    EXPECT_FALSE(app.Timers().clickDetection->Enabled());
    EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(RunControlTest, TheStopRoutineUsesTheThemesTextColour) {
    SetSteps({{"", "", "", "", "", ""}});
    state.themeFontColor = "255";
    app.StopRun();
    EXPECT_EQ((*state.numberColours)[0], kRed);
    state.themeFontColor = "not a colour";  // counts as empty: white
    app.StopRun();
    EXPECT_EQ((*state.numberColours)[0], kWhite);
}

TEST_F(RunControlTest, F6WhileIdleShowsThePauseBoxAndClosingItChangesNothing) {
    dialogs.QueueAnswer(DialogAnswer::Ok);
    desktop.TapKey(kVkF6);
    loop.RunFor(100ms);
    EXPECT_EQ(dialogs.Log(), std::vector<std::string>{"message \"PAUSED\" Ok None: Paused. Press OK to resume. -> Ok"});
    EXPECT_FALSE(state.run->stopRequested);
}

class WaitTest : public AppFixture {
protected:
    WaitTest() {
        state.options.Edit().startMin = false;
        state.options.Edit().mouseSaver = false;
    }
    // One step that waits `seconds` and clicks nothing; returns the virtual
    // time until its action.
    void RunOneWait(std::string seconds) { SetSteps({{"1", "1", "0", std::move(seconds), "0", "0"}}); }
};

TEST_F(WaitTest, WithoutShowCountdownTheStartingValueStandsForTheWholeWait) {
    RunOneWait("5");
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(window.hints, (std::vector<std::string>{"5.0", "1.0"}));
}

TEST_F(WaitTest, WithShowCountdownTheHintCountsDownToZero) {
    state.options.Edit().showCount = true;
    RunOneWait("3");
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    // The step's countdown, up to its last value; the closing second follows.
    auto end = std::find(window.hints.begin(), window.hints.end(), "0.0");
    ASSERT_NE(end, window.hints.end());
    std::vector<std::string> first(window.hints.begin(), end + 1);
    ASSERT_GE(first.size(), 30u) << ::testing::PrintToString(first);
    EXPECT_EQ(first.front(), "3.0");
    EXPECT_EQ(first.back(), "0.0");
    for (size_t i = 1; i < first.size(); ++i) EXPECT_LT(ToDouble(first[i]), ToDouble(first[i - 1]));
}

TEST_F(WaitTest, LongWaitsLastExactlyTheirTime) {
    RunOneWait("300");
    app.Command2_Click();
    loop.Pump();                                       // the loop turns once the handler returns
    EXPECT_DOUBLE_EQ(Seconds(loop.Elapsed()), 301.0);  // and the closing second
}

TEST_F(WaitTest, ANegativeWaitEndsAtOnceShowingItsValueAndZeroShowsNothing) {
    SetSteps({{"1", "1", "0", "-2.5", "0", "0"}, {"1", "1", "0", "0", "0", "0"}});
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(window.hints, (std::vector<std::string>{"-2.5", "1.0"}));
    EXPECT_DOUBLE_EQ(Seconds(loop.Elapsed()), 1.0);
}

// Only Windows 95 lacks waitable timers; every other system waits on one.
TEST(WaitableTimersTest, OnlyWindows95LacksThem) {
    const std::pair<OsVersion, bool> cases[] = {
        {OsVersion{true, 1, 4, 0}, false},  // Windows 95
        {OsVersion{true, 1, 4, 10}, true},  // Windows 98
        {OsVersion{true, 2, 10, 0}, true},  // the NT family
        {OsVersion{}, true},                // unknown, as on Linux
    };
    for (const auto& [version, waitable] : cases) {
        TempFolder folder;
        VirtualEventLoop loop;
        FakeDesktop desktop;
        ScriptedDialogs dialogs{&loop};
        RecordingShell shell;
        FakeSystemInfo system(version);
        FakeAutostart autostart;
        Tapwell app{TapwellServices{desktop, loop, dialogs, shell, system, autostart}, folder.Path()};
        EXPECT_EQ(app.State().system.waitableTimers, waitable)
            << version.platformId << " " << version.major << "." << version.minor;
    }
}

TEST_F(WaitTest, WithoutWaitableTimersTheWaitPollsAndIgnoresAStopUntilItsTimeIsUp) {
    state.system.waitableTimers = false;
    RunOneWait("4");
    loop.At(At(1s), [&] { app.StopRun(); });
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_DOUBLE_EQ(Seconds(loop.Elapsed()), 4.0);
    EXPECT_EQ(window.hints, std::vector<std::string>{"4.0"});
}

TEST_F(WaitTest, TheMouseSaversCountdownKeepsTheHintLineWhileItRuns) {
    state.options.Edit().showCount = true;
    state.options.Edit().mouseSaver = true;
    state.saver.Edit().delay = 1;
    desktop.MoveUserPointer(100, 100);
    RunOneWait("2");
    loop.At(At(500ms), [&] { desktop.MoveUserPointer(300, 300); });
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    // Between the countdown's first text and its end the wait wrote nothing.
    auto first = std::find(window.hints.begin(), window.hints.end(), "Delay: 10");
    // "Delay: 00" is cleared in the tick that writes it: the last one shown is "Delay: 01".
    auto last = std::find(window.hints.begin(), window.hints.end(), "Delay: 01");
    ASSERT_NE(first, window.hints.end());
    ASSERT_NE(last, window.hints.end());
    for (auto it = first; it != last; ++it) EXPECT_EQ(it->rfind("Delay: ", 0), 0u) << *it;
}

}  // namespace
}  // namespace tapwell::test
