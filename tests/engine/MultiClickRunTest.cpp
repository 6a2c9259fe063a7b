// The multi-click run on a simulated desktop in virtual time.
#include <gtest/gtest.h>

#include "helpers/AppFixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/NumberText.h"
#include "engine/ActionReport.h"
#include "engine/Humaniser.h"

namespace tapwell::test {
namespace {

class MultiClickRunTest : public AppFixture {
protected:
    MultiClickRunTest() {
        state.options.Edit().startMin = false;
        state.options.Edit().mouseSaver = false;
    }
};

TEST_F(MultiClickRunTest, ThreeStepsWaitTurnRedAndGreenClickAndEndWithAOneSecondCountdown) {
    SetSteps({{"10", "20", "0", "2", "1", "0"}, {"30", "40", "0", "0", "1", "0"}, {"50", "60", "0", "1", "1", "0"}});
    state.table.Edit().Row(1).button = ClickButton::Right;
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns

    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 10,20", "left 10,20", "set 30,40", "right 30,40",
                                                       "set 50,60", "left 50,60"}));
    ASSERT_EQ(desktop.ClickTimes().size(), 3u);
    EXPECT_DOUBLE_EQ(Seconds(desktop.ClickTimes()[0]), 2.0);
    EXPECT_DOUBLE_EQ(Seconds(desktop.ClickTimes()[1]), 2.0);
    EXPECT_DOUBLE_EQ(Seconds(desktop.ClickTimes()[2]), 3.0);
    EXPECT_DOUBLE_EQ(Seconds(loop.Elapsed()), 4.0);  // then one second before the stop
    // Row 1 waits nothing: it turns red and green within one turn of the
    // loop, so the window only ever shows it green.
    EXPECT_EQ(window.colours, (std::vector<std::string>{"WWW", "RWW", "GWW", "GGW", "GGR", "GGG", "WWW"}));
    EXPECT_EQ(state.hint->text, "1.0");
    EXPECT_EQ(state.run->totalClicks, "3");
    EXPECT_TRUE(state.run->stopRequested);
    EXPECT_FALSE(state.run->runActive);
}

// Humanised: each click lands within the radius of its position and each wait
// is stretched within the percentage, and the countdown starts from the wait used.
TEST_F(MultiClickRunTest, RandomOffsetAndTimingVaryEachPerformanceWithinTheirBounds) {
    state.options.Edit().jitterPixels = 5;
    state.options.Edit().jitterPercent = 20;
    app.SeedRandomness(3);
    SetSteps({{"100", "200", "0", "2", "1", "199"}});
    std::string firstCountdown;
    loop.At(At(1ms), [&] { firstCountdown = state.hint->text; });
    app.Command2_Click();
    loop.Pump();

    ASSERT_EQ(desktop.LeftClicks(), 200);
    int farthest = 0;
    bool left = false, right = false, above = false, below = false;
    for (const std::string& entry : desktop.Log()) {
        int x = 0, y = 0;
        if (std::sscanf(entry.c_str(), "set %d,%d", &x, &y) != 2) continue;
        const int dx = x - 100, dy = y - 200;
        ASSERT_LE(dx * dx + dy * dy, 25) << entry;
        farthest = std::max(farthest, dx * dx + dy * dy);
        left = left || dx < 0, right = right || dx > 0, above = above || dy < 0, below = below || dy > 0;
    }
    EXPECT_GE(farthest, 16);
    EXPECT_TRUE(left && right && above && below);

    Clock::duration shortest = std::chrono::hours(1), longest{};
    // The first wait starts at the START; each later one at the previous click.
    Clock::duration previous{};
    for (Clock::duration at : desktop.ClickTimes()) {
        const Clock::duration gap = at - previous;
        previous = at;
        ASSERT_GE(Seconds(gap), 1.6 - 1e-9);
        ASSERT_LE(Seconds(gap), 2.4 + 1e-9);
        shortest = std::min(shortest, gap), longest = std::max(longest, gap);
    }
    EXPECT_LT(Seconds(shortest), 1.65);
    EXPECT_GT(Seconds(longest), 2.35);

    // The first draw is the first wait's, and the hint says it was drawn.
    Humaniser first(3);
    EXPECT_EQ(firstCountdown, FormatOneDecimal(first.Stretch(2.0, 20)) + " random");
}

// A humanised run says so in the hint line: every wait's seconds carry the
// mark, also while "Show countdown" counts them down; a plain run's do not.
TEST_F(MultiClickRunTest, TheHintLineMarksTheWaitsOfAHumanisedRun) {
    struct Case {
        const char* name;
        int pixels;
        int percent;
        const char* firstHint;  // nullptr: drawn at random
    };
    for (const Case& c : {Case{"plain", 0, 0, "3.0"}, Case{"offset only", 5, 0, "3.0 random"},
                          Case{"timing only", 0, 10, nullptr}, Case{"both", 3, 10, nullptr}}) {
        for (bool countdown : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (countdown ? ", with countdown" : ""));
            const bool marked = c.pixels > 0 || c.percent > 0;
            state.options.Edit().jitterPixels = c.pixels;
            state.options.Edit().jitterPercent = c.percent;
            state.options.Edit().showCount = countdown;
            app.SeedRandomness(7);
            window.hints.clear();
            SetSteps({{"100", "200", "0", "3", "1", "0"}});
            app.Command2_Click();
            loop.Pump();
            std::vector<double> shown;
            for (const std::string& hint : window.hints) {
                if (hint.empty()) continue;
                const std::string number = marked ? hint.substr(0, hint.find(' ')) : hint;
                EXPECT_EQ(hint, number + (marked ? " random" : ""));
                const std::optional<double> seconds = TryToDouble(number);
                ASSERT_TRUE(seconds.has_value()) << hint;
                shown.push_back(*seconds);
            }
            // The step's wait and the closing second; a countdown adds its tenths.
            ASSERT_GE(shown.size(), countdown ? 20u : 2u);
            if (c.firstHint) {
                EXPECT_EQ(window.hints.front(), c.firstHint);
            } else {
                EXPECT_NE(shown.front(), 3.0);  // this seed's draw is not the table's
            }
            // Counting down from the wait shown, not from the table's interval.
            if (countdown) {
                EXPECT_LT(shown[1], shown.front());
                EXPECT_GT(shown[1], shown.front() - 0.5);
            }
        }
    }
}

TEST_F(MultiClickRunTest, WithoutRandomOffsetAndTimingEveryPerformanceIsExact) {
    app.SeedRandomness(3);
    SetSteps({{"100", "200", "0", "2", "1", "9"}});
    app.Command2_Click();
    loop.Pump();
    ASSERT_EQ(desktop.ClickTimes().size(), 10u);
    for (size_t i = 0; i < desktop.ClickTimes().size(); ++i) {
        EXPECT_DOUBLE_EQ(Seconds(desktop.ClickTimes()[i]), 2.0 * static_cast<double>(i + 1));
    }
    for (size_t i = 0; i < desktop.Log().size(); ++i) {
        EXPECT_EQ(desktop.Log()[i], i % 2 == 0 ? "set 100,200" : "left 100,200");
    }
}

TEST_F(MultiClickRunTest, StartSavesTheTableMinimisesAndFillsEmptyFieldsWithZero) {
    state.options.Edit().startMin = true;
    SetSteps({{"5", "", "0", "0", "1", "0"}});
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(state.table->Row(0).y, "0");
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 5,0", "left 5,0"}));
    EXPECT_EQ(window.calls, std::vector<std::string>{"minimise"});
    EXPECT_EQ(app.Settings().ReadSetting("X", "0"), "5");
    EXPECT_EQ(app.Settings().ReadSetting("Y", "0"), "");  // saved before the pass filled it
}

TEST_F(MultiClickRunTest, AStepWithLoopCountTwoIsPerformedThreeTimesAndShowsItsCountDown) {
    SetSteps({{"1", "1", "0", "0", "1", "2"}});
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.LeftClicks(), 3);
    EXPECT_EQ(window.loopFields, (std::vector<std::string>{"2", "1", "0", "2"}));
    EXPECT_EQ(state.table->Row(0).loops, "2");
}

TEST_F(MultiClickRunTest, TheCounterCountsActionsNotClicks) {
    SetSteps({{"1", "1", "0", "0", "5", "0"}});
    state.run.Edit().totalClicks = "41";
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.LeftClicks(), 5);
    EXPECT_EQ(state.run->totalClicks, "42");
}

TEST_F(MultiClickRunTest, ZeroClicksMovesButNeitherClicksNorTypes) {
    SetSteps({{"7", "8", "0", "0", "0", "0"}});
    state.table.Edit().Row(0).typing = true;
    state.table.Edit().Row(0).textToType = "hello";
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.Log(), std::vector<std::string>{"set 7,8"});
    EXPECT_FALSE(desktop.MoveHeld());  // no click took the move: it was sent on its own
    EXPECT_EQ(state.run->totalClicks, "0");
}

// Counts that make no click (rounded to none, below one, too large to count)
// still leave the pointer moved, with nothing held back for a click.
TEST_F(MultiClickRunTest, ACountThatMakesNoClickStillSendsTheMove) {
    for (const char* count : {"0.4", "-2", "70000"}) {
        SCOPED_TRACE(count);
        desktop.ClearLog();
        SetSteps({{"31", "41", "0", "0", count, "0"}});
        app.Command2_Click();
        loop.Pump();
        EXPECT_EQ(desktop.Log(), std::vector<std::string>{"set 31,41"});
        EXPECT_FALSE(desktop.MoveHeld());
    }
}

TEST_F(MultiClickRunTest, TypingGoesToTheEndFirstThenTypesTheText) {
    SetSteps({{"7", "8", "0", "0", "1", "0"}});
    state.table.Edit().Row(0).typing = true;
    state.table.Edit().Row(0).textToType = "+hi~";
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.Log(),
              (std::vector<std::string>{"set 7,8", "left 7,8", "keys wait: {End}", "keys wait: +h i {Enter}"}));
}

// Keys the desktop has no key for are reported through the error step with
// the step's number, once a run for each step however often it types them;
// the rest of the text goes out.
TEST_F(MultiClickRunTest, KeysTheDesktopCannotTypeAreReportedOnceARunWithTheirStep) {
    desktop.SetUntypable(U"é€");
    SetSteps({{"1", "1", "0", "0", "1", "0"}, {"2", "2", "0", "0", "1", "0"}, {"3", "3", "0", "0", "1", "0"}});
    for (int row : {0, 1, 2}) state.table.Edit().Row(row).typing = true;
    state.table.Edit().Row(0).textToType = "aé€é";
    state.table.Edit().Row(1).textToType = "plain";
    state.table.Edit().Row(2).textToType = "{é 3}";
    state.table.Edit().Row(2).loops = "1";  // typed twice
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    std::vector<std::string> texts;
    for (const auto& request : dialogs.Requests()) texts.push_back(request.text);
    const std::string advice =
        "\r\nMake sure you have proper characters in the field boxes,\r\nif nothing helps, delete your Settings.ini";
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Error: Step 1: this desktop has no key for é€, so those keys were not typed (3 left out); "
                         "the rest of the text was." +
                             advice,
                         "Error: Step 3: this desktop has no key for é, so those keys were not typed (3 left out); "
                         "the rest of the text was." +
                             advice,
                     }));
    EXPECT_EQ(desktop.Log()[3], "keys wait: a é € é");  // the step's End before it
}

// A step's count of typed keys leaves out what the desktop could not type,
// whether it typed around it or found out itself.
TEST_F(MultiClickRunTest, TheTypedCountLeavesOutWhatTheDesktopCouldNotType) {
    desktop.SetMissingCharacters(U"é");
    desktop.SetUntypable(U"€");
    SetSteps({{"1", "1", "0", "0", "1", "0"}});
    state.table.Edit().Row(0).typing = true;
    state.table.Edit().Row(0).textToType = "aé€bc";
    std::vector<std::uint64_t> typed;
    app.SetActionObserver([&](const ActionReport& action) { typed.push_back(action.typed); });
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    app.SetActionObserver({});
    EXPECT_EQ(typed, std::vector<std::uint64_t>{3});
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_NE(dialogs.Requests()[0].text.find(
                  "Step 1: this desktop has no key for é€, so those keys were not typed (2 left out); the rest of "
                  "the text was."),
              std::string::npos)
        << dialogs.Requests()[0].text;
}

TEST_F(MultiClickRunTest, FieldsThatAreNotNumbersSkipTheirOperationsOnly) {
    // Clicks "x": no click, but the counter still counts the action and the text is typed.
    SetSteps({{"3", "4", "0", "0", "x", "0"}, {"q", "4", "z", "0", "1", "0"}});
    state.table.Edit().Row(0).typing = true;
    state.table.Edit().Row(0).textToType = "ok";
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 3,4", "keys wait: {End}", "keys wait: o k",
                                                       "left 3,4"}));  // row 1: no move, clicks at once
    EXPECT_EQ(state.run->totalClicks, "2");
}

TEST_F(MultiClickRunTest, ALoopFieldThatIsNotANumberRepeatsTheStepUntilEscape) {
    SetSteps({{"1", "1", "0", "1", "1", "x"}});
    loop.At(At(3500ms), [&] { desktop.TapKey(kVkEscape); });
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.LeftClicks(), 3);
    EXPECT_LE(Seconds(loop.Elapsed()), 3.6);
}

TEST_F(MultiClickRunTest, EscapeDuringAWaitEndsTheRunWithin100msWithoutPerformingTheStep) {
    SetSteps({{"1", "1", "0", "5", "1", "0"}});
    loop.At(At(1530ms), [&] { desktop.TapKey(kVkEscape); });
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.LeftClicks(), 0);
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"user down 0x1B", "user up 0x1B"}));
    EXPECT_GE(Seconds(loop.Elapsed()), 1.53);
    EXPECT_LE(Seconds(loop.Elapsed()), 1.63);
    EXPECT_EQ(window.colours.back(), "W");
}

TEST_F(MultiClickRunTest, StopDuringABurstEndsItAtTheNextClickAndTheRunAtOnce) {
    SetSteps({{"1", "1", "0", "0", "3", "0"}, {"2", "2", "0", "4", "1", "0"}});
    desktop.onClick = [&] {
        if (desktop.LeftClicks() == 0) app.StopRun();  // STOP pressed during the first click
    };
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.LeftClicks(), 1);
    // No turn of the loop came between the start and the stop: the window
    // only ever shows the numbers at rest.
    EXPECT_EQ(window.colours, (std::vector<std::string>{"WW"}));
    EXPECT_EQ(Seconds(loop.Elapsed()), 0.0);  // row 1 never began its wait
}

TEST_F(MultiClickRunTest, F6PausesInsideTheWaitAndTheStepActsAsSoonAsTheBoxCloses) {
    SetSteps({{"1", "1", "0", "10", "1", "0"}});
    loop.At(At(2s), [&] { desktop.TapKey(kVkF6); });
    dialogs.QueueAnswer(DialogAnswer::Ok, 15000ms);
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    ASSERT_EQ(desktop.ClickTimes().size(), 1u);
    // The poll at 2.0 s sees the key (input comes before timer ticks at equal
    // times) and the box stays open 15 s; the wait's 10 s were over meanwhile.
    EXPECT_DOUBLE_EQ(Seconds(desktop.ClickTimes()[0]), 17.0);
    EXPECT_EQ(dialogs.Log(),
              std::vector<std::string>{"message \"PAUSED\" Ok None: Paused. Press OK to resume. -> Ok held 15000ms"});
}

TEST_F(MultiClickRunTest, TableLoopRepeatsPassesUntilStopped) {
    SetSteps({{"1", "1", "0", "1", "1", "0"}, {"2", "2", "0", "1", "1", "0"}});
    state.run.Edit().tableLoop = true;
    loop.At(At(4500ms), [&] { app.StopRun(); });
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.LeftClicks(), 4);
    // Each pass begins with every number back in the idle colour.
    EXPECT_EQ(window.colours,
              (std::vector<std::string>{"WW", "RW", "GW", "GR", "GG", "WW", "RW", "GW", "GR", "GG", "WW", "RW", "WW"}));
}

TEST_F(MultiClickRunTest, ASecondStartDuringARunIsRefused) {
    SetSteps({{"1", "1", "0", "2", "1", "0"}});
    loop.At(At(1s), [&] { app.Command2_Click(); });
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.LeftClicks(), 1);
    EXPECT_DOUBLE_EQ(Seconds(loop.Elapsed()), 3.0);
}

TEST_F(MultiClickRunTest, SmoothPointerGlidesThenSetsTheExactPosition) {
    state.options.Edit().smoothPointer = true;
    SetSteps({{"9", "3", "0", "0", "1", "0"}});
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    const std::vector<std::string>& log = desktop.Log();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "move 2,1");  // 2 x 85 of 65535 over 768 rows lands on row 1
    EXPECT_EQ(log[log.size() - 2], "set 9,3");
    EXPECT_EQ(log.back(), "left 9,3");
}

class MouseSaverRunTest : public AppFixture {
protected:
    MouseSaverRunTest() {
        state.options.Edit().startMin = false;
        state.options.Edit().mouseSaver = true;
        state.saver.Edit().delay = 1;
        desktop.MoveUserPointer(100, 100);
    }
};

TEST_F(MouseSaverRunTest, MovingTheMouseDuringAWaitHoldsTheStepThenWaitsTheWholeIntervalAgain) {
    SetSteps({{"5", "5", "0", "2", "1", "0"}});
    loop.At(At(1s), [&] { desktop.MoveUserPointer(500, 400); });
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    ASSERT_EQ(desktop.ClickTimes().size(), 1u);
    // The countdown starts at the first watch tick after the move and lasts
    // delay x 10 + 1 ticks of 100 ms; then the 2 s wait comes again. The
    // last tick writes "Delay: 00" and clears it at once: it is never shown.
    EXPECT_NEAR(Seconds(desktop.ClickTimes()[0]), 1.0 + 1.1 + 2.0, 0.03);
    std::vector<std::string> expectedHints = {"2.0",       "Delay: 10", "Delay: 09", "Delay: 08", "Delay: 07",
                                              "Delay: 06", "Delay: 05", "Delay: 04", "Delay: 03", "Delay: 02",
                                              "Delay: 01", "",          "2.0",       "1.0"};
    EXPECT_EQ(window.hints, expectedHints);
    // The number is white to begin with: the first change the window is told of is red.
    EXPECT_EQ(window.colours, (std::vector<std::string>{"R", "Y", "R", "G", "W"}));
}

TEST_F(MouseSaverRunTest, AStraightMoveStartsNoCountdown) {
    SetSteps({{"5", "5", "0", "2", "1", "0"}});
    loop.At(At(1s), [&] { desktop.MoveUserPointer(300, 100); });
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    ASSERT_EQ(desktop.ClickTimes().size(), 1u);
    EXPECT_DOUBLE_EQ(Seconds(desktop.ClickTimes()[0]), 2.0);
}

// With a tolerance of 5 pixels, a hand shaking 3 pixels around one place never
// starts the hold, and a slow real move starts it once it has gone 5 pixels.
TEST_F(MouseSaverRunTest, ATolerancedSaverIgnoresShakingButNotASlowMove) {
    state.options.Edit().saverTolerance = 5;
    SetSteps({{"5", "5", "0", "2", "1", "0"}});
    const auto held = [this] {
        return std::count(window.hints.begin(), window.hints.end(), std::string("Delay: 10")) > 0;
    };
    for (int i = 0; i < 30; ++i) {
        const int d = i % 2 == 0 ? 3 : -2;  // 3 pixels on both axes and back, every 50 ms
        loop.At(At(std::chrono::milliseconds(200 + 50 * i)), [this, d] { desktop.MoveUserPointer(100 + d, 100 + d); });
    }
    app.Command2_Click();
    loop.Pump();
    ASSERT_EQ(desktop.ClickTimes().size(), 1u);
    EXPECT_DOUBLE_EQ(Seconds(desktop.ClickTimes()[0]), 2.0);
    EXPECT_FALSE(held());

    // One pixel on both axes per 30 ms: no single move reaches 5 pixels, the whole does.
    const auto started = std::chrono::duration_cast<std::chrono::milliseconds>(loop.Elapsed());
    for (int i = 1; i <= 10; ++i) {
        loop.At(At(started + std::chrono::milliseconds(300 + 30 * i)),
                [this, i] { desktop.MoveUserPointer(200 + i, 200 + i); });
    }
    app.Command2_Click();
    loop.Pump();
    EXPECT_TRUE(held());
}

TEST_F(MouseSaverRunTest, ARunsOwnMovesAreNotTheUsers) {
    SetSteps({{"5", "5", "0", "1", "1", "0"}, {"900", "700", "0", "1", "1", "0"}});
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.ClickTimes().size(), 2u);
    EXPECT_DOUBLE_EQ(Seconds(loop.Elapsed()), 3.0);
    EXPECT_EQ(std::count(window.colours.begin(), window.colours.end(), "YW"), 0);
}

TEST_F(MouseSaverRunTest, MovingAgainRestartsTheCountdownAndAStopDuringTheHoldEndsTheRun) {
    SetSteps({{"5", "5", "0", "1", "1", "0"}});
    loop.At(At(500ms), [&] { desktop.MoveUserPointer(500, 400); });
    loop.At(At(1200ms), [&] { desktop.MoveUserPointer(600, 500); });  // countdown starts again
    loop.At(At(1500ms), [&] { app.StopRun(); });
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.LeftClicks(), 0);
    EXPECT_EQ(std::count(window.hints.begin(), window.hints.end(), "Delay: 10"), 2);
    EXPECT_FALSE(app.Timers().saverCountdown->Enabled());
    EXPECT_FALSE(app.Timers().saverWatch->Enabled());
}

// A step's wait counts from the end of the previous step's clicks: what the
// program does after them (here a redraw that takes 40 ms, as a large window
// may) does not push the next click later.
TEST_F(MultiClickRunTest, WorkAfterAStepsClicksDoesNotDelayTheNextStep) {
    SetSteps({{"10", "10", "0", "1", "1", "0"}, {"20", "20", "0", "1", "1", "0"}, {"30", "30", "0", "1", "1", "0"}});
    window.onTurn = [&] {
        if (desktop.LeftClicks() > 0) loop.Spend(40ms);
    };
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    ASSERT_EQ(desktop.ClickTimes().size(), 3u);
    EXPECT_DOUBLE_EQ(Seconds(desktop.ClickTimes()[1] - desktop.ClickTimes()[0]), 1.0);
    EXPECT_DOUBLE_EQ(Seconds(desktop.ClickTimes()[2] - desktop.ClickTimes()[1]), 1.0);
}

// The loop may end a wait a moment short of its deadline, so that the step
// readies itself (colours, place, fields) beforehand. Whether it does or not,
// every input goes out at its deadline, never before, and the window sees
// the same turns.
struct EarlyEndCase {
    Clock::duration lead;
    bool smoothPointer;
};

class MultiClickEarlyEndTest : public MultiClickRunTest, public ::testing::WithParamInterface<EarlyEndCase> {};

TEST_P(MultiClickEarlyEndTest, EveryInputGoesAtItsDeadline) {
    loop.EndWaitsBeforeActions(GetParam().lead);
    state.options.Edit().smoothPointer = GetParam().smoothPointer;
    SetSteps({{"10", "20", "0", "2", "1", "0"}, {"30", "40", "0", "0", "1", "0"}, {"50", "60", "0", "1", "1", "0"}});
    state.table.Edit().Row(1).button = ClickButton::Right;
    state.table.Edit().Row(1).typing = true;
    state.table.Edit().Row(1).textToType = "ab";
    app.Command2_Click();
    loop.Pump();

    const std::vector<std::string> expected =
        GetParam().smoothPointer
            ? std::vector<std::string>{"move at 2000 ms", "set at 2000 ms",   "left at 2000 ms", "move at 2000 ms",
                                       "set at 2000 ms",  "right at 2000 ms", "keys at 2000 ms", "move at 3000 ms",
                                       "set at 3000 ms",  "left at 3000 ms"}
            : std::vector<std::string>{"set at 2000 ms",  "left at 2000 ms", "set at 2000 ms", "right at 2000 ms",
                                       "keys at 2000 ms", "set at 3000 ms",  "left at 3000 ms"};
    EXPECT_EQ(desktop.SentAt(), expected);
    EXPECT_EQ(window.colours, (std::vector<std::string>{"WWW", "RWW", "GWW", "GGW", "GGR", "GGG", "WWW"}));
    EXPECT_DOUBLE_EQ(Seconds(loop.Elapsed()), 4.0);
    // The early ends were taken: the two waits before a click, and the last second's.
    EXPECT_EQ(loop.EarlyEnds(), GetParam().lead > Clock::duration::zero() ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(Leads, MultiClickEarlyEndTest,
                         ::testing::Values(EarlyEndCase{0ms, false}, EarlyEndCase{1ms, false}, EarlyEndCase{1ms, true},
                                           EarlyEndCase{0ms, true}),
                         [](const ::testing::TestParamInfo<EarlyEndCase>& info) {
                             return std::string(info.param.lead > Clock::duration::zero() ? "Early" : "OnTime") +
                                    (info.param.smoothPointer ? "Gliding" : "Jumping");
                         });

}  // namespace
}  // namespace tapwell::test
