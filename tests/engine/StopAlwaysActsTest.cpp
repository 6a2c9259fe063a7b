// Whatever a run holds, Escape, STOP and LOOP off act at once, a run with
// nothing to wait for does not spin, and a stop leaves the user's table as it
// was. In virtual time: a run that never lets events through would never see
// the scripted stop, and the desktop ends it as a runaway instead.
#include <gtest/gtest.h>

#include <algorithm>

#include "helpers/AppFixture.h"

namespace tapwell::test {
namespace {

class StopAlwaysActsTest : public AppFixture {
protected:
    StopAlwaysActsTest() {
        state.options.Edit().startMin = false;
        state.options.Edit().mouseSaver = false;
    }

    // A stop as the STOP image gives it, at the next pump of the run.
    void StopAtNextPump() {
        loop.After(0ms, [this] { app.StopRun(); });
    }

    std::size_t StrokesSent() const {
        std::size_t total = 0;
        for (std::size_t n : desktop.pieceSizes) total += n;
        return total;
    }
};

// --- Repetitions with nothing to do.

struct IdleSingleJob {
    const char* clicks;
    bool left, right;
};

class IdleSingleClickTest : public StopAlwaysActsTest, public ::testing::WithParamInterface<IdleSingleJob> {};

TEST_P(IdleSingleClickTest, EscapeEndsTheLoopAndTheRepetitionsArePacedByATimerTick) {
    const IdleSingleJob& job = GetParam();
    state.single.Edit().job = SingleClickJob{"5", "6", "0", "0", job.clicks};
    state.single.Edit().leftClick = job.left;
    state.single.Edit().rightClick = job.right;
    state.single.Edit().loop = true;
    loop.At(At(1s), [&] { desktop.TapKey(kVkEscape); });
    app.Command3_Click();
    loop.Pump();  // the loop turns once the handler returns

    EXPECT_FALSE(state.run->runActive);
    EXPECT_FALSE(state.single->loop);
    // Escape is polled every 100 ms.
    EXPECT_GE(Seconds(loop.Elapsed()), 1.0);
    EXPECT_LE(Seconds(loop.Elapsed()), 1.11);
    // One placement a tick of 10 ms, not as many as the processor allows.
    EXPECT_GE(desktop.Placements(), 90);
    EXPECT_LE(desktop.Placements(), 112);
    EXPECT_EQ(desktop.LeftClicks() + desktop.RightClicks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Jobs, IdleSingleClickTest,
                         ::testing::Values(IdleSingleJob{"0", true, false}, IdleSingleJob{"-3", true, false},
                                           IdleSingleJob{"0", false, true}, IdleSingleJob{"4", false, false}));

struct IdleTable {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    const char* stepCount;  // nullptr: as many as the rows
    bool tableLoop;
    int placementsPerTick;
};

std::ostream& operator<<(std::ostream& out, const IdleTable& t) { return out << t.name; }

class IdleTableTest : public StopAlwaysActsTest, public ::testing::WithParamInterface<IdleTable> {};

TEST_P(IdleTableTest, EscapeEndsTheRunAndNothingSpins) {
    const IdleTable& t = GetParam();
    SetSteps(t.rows);
    if (t.stepCount) state.table.Edit().SetStepCountText(t.stepCount);
    state.run.Edit().tableLoop = t.tableLoop;
    loop.At(At(1s), [&] { desktop.TapKey(kVkEscape); });
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns

    EXPECT_FALSE(state.run->runActive);
    EXPECT_TRUE(state.run->stopRequested);
    EXPECT_GE(Seconds(loop.Elapsed()), 1.0);
    EXPECT_LE(Seconds(loop.Elapsed()), 1.11);
    EXPECT_LE(desktop.Placements(), 112 * t.placementsPerTick);
    EXPECT_EQ(desktop.LeftClicks(), 0);
    // The loop fields are the user's again.
    for (std::size_t i = 0; i < t.rows.size(); ++i)
        EXPECT_EQ(state.table->Row(static_cast<int>(i)).loops, t.rows[i][5]);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, IdleTableTest,
    ::testing::Values(
        IdleTable{"EndlessLoopCount", {{"1", "2", "0", "0", "0", "x"}}, nullptr, false, 1},
        IdleTable{"EndlessLoopCountInTheSecondStep",
                  {{"1", "2", "0", "0", "0", "0"}, {"3", "4", "0", "0", "0", "loop"}},
                  nullptr,
                  true,
                  2},
        IdleTable{"LoopedTableOfIdleSteps",
                  {{"1", "2", "0", "0", "0", "0"}, {"3", "4", "0", "0", "0", "0"}, {"5", "6", "0", "0", "0", "0"}},
                  nullptr,
                  true,
                  3},
        IdleTable{"LoopedTableOfNoSteps", {{"1", "2", "0", "1", "1", "0"}}, "0", true, 1}));

TEST_F(StopAlwaysActsTest, ALargeLoopCountLetsEventsThroughBetweenRepetitions) {
    SetSteps({{"1", "2", "0", "0", "0", "100000"}});
    desktop.onSet = [&](int placements) {
        if (placements == 500) StopAtNextPump();
    };
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.Placements(), 500);
    EXPECT_EQ(state.table->Row(0).loops, "100000");
    EXPECT_FALSE(state.run->runActive);
}

// --- Stops inside an action.

TEST_F(StopAlwaysActsTest, EscapeEndsAStepsBurstAtTheNextClick) {
    SetSteps({{"1", "2", "0", "0", "32767", "0"}, {"3", "4", "0", "0", "5", "0"}});
    desktop.onClick = [&] {
        if (desktop.LeftClicks() == 99) desktop.TapKey(kVkEscape);  // the count is raised after this hook
    };
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.LeftClicks(), 100);
    EXPECT_EQ(desktop.Placements(), 1);  // the second step never came
    EXPECT_FALSE(state.run->runActive);
}

// STOP is a press on the window: it comes with the next turn of the loop,
// which a burst gives every millisecond and every 64 clicks.
TEST_F(StopAlwaysActsTest, StopEndsAStepsBurstAtItsNextTurnOfTheLoop) {
    SetSteps({{"1", "2", "0", "0", "32767", "0"}, {"3", "4", "0", "0", "5", "0"}});
    desktop.onClick = [&] {
        if (desktop.LeftClicks() == 99) StopAtNextPump();
    };
    app.Command2_Click();
    loop.Pump();
    EXPECT_EQ(desktop.LeftClicks(), 128);  // the pump after the 128th click
    EXPECT_EQ(desktop.Placements(), 1);
    EXPECT_FALSE(state.run->runActive);
}

TEST_F(StopAlwaysActsTest, EscapeEndsASingleClickBurstAndNothingIsTypedAfterIt) {
    state.single.Edit().job = SingleClickJob{"5", "6", "0", "0", "32767"};
    state.single.Edit().sendText = true;
    state.single.Edit().sendTextValue = "late";
    state.single.Edit().loop = true;
    desktop.onClick = [&] {
        if (desktop.LeftClicks() == 9) desktop.TapKey(kVkEscape);
    };
    app.Command3_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.LeftClicks(), 10);
    EXPECT_TRUE(desktop.pieceSizes.empty());
    EXPECT_FALSE(state.run->runActive);
}

// With Smooth pointer on, a glide crosses the screen in hundreds of turns of
// the loop: a stop seen in any of them ends the glide at that step, and
// nothing is placed, clicked or typed after it.
struct GlideStop {
    const char* name;
    ScreenPoint userAt;  // where the pointer is as the step begins
    ClickButton button;
    int stopAtMove;
    bool escape;  // Escape on the keyboard, or STOP at the next turn of the loop
};

std::ostream& operator<<(std::ostream& out, const GlideStop& g) { return out << g.name; }

class GlideStopTest : public StopAlwaysActsTest, public ::testing::WithParamInterface<GlideStop> {};

TEST_P(GlideStopTest, NothingIsClickedAfterTheStop) {
    const GlideStop& g = GetParam();
    state.options.Edit().smoothPointer = true;
    SetSteps({{"600", "500", "0", "1", "1", "0"}, {"3", "4", "0", "0", "1", "0"}});
    state.table.Edit().Row(0).button = g.button;
    state.table.Edit().Row(0).typing = true;
    state.table.Edit().Row(0).textToType = "late";
    desktop.MoveUserPointer(g.userAt.x, g.userAt.y);
    desktop.onMove = [&](int moves) {
        if (moves != g.stopAtMove) return;
        if (g.escape) {
            desktop.TapKey(kVkEscape);
        } else {
            StopAtNextPump();
        }
    };
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.Moves(), g.stopAtMove);
    EXPECT_EQ(desktop.Placements(), 0);
    EXPECT_EQ(desktop.LeftClicks() + desktop.RightClicks(), 0);
    EXPECT_TRUE(desktop.pieceSizes.empty());
    EXPECT_FALSE(state.run->runActive);
    EXPECT_NEAR(Seconds(loop.Elapsed()), 1.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Stops, GlideStopTest,
                         ::testing::Values(GlideStop{"EscapeMidwayLeft", {0, 0}, ClickButton::Left, 20, true},
                                           GlideStop{"EscapeMidwayRight", {0, 0}, ClickButton::Right, 20, true},
                                           GlideStop{"StopMidwayLeft", {0, 0}, ClickButton::Left, 20, false},
                                           GlideStop{"StopMidwayRight", {0, 0}, ClickButton::Right, 20, false},
                                           GlideStop{"EscapeOnTheLastStep", {600, 500}, ClickButton::Left, 1, true},
                                           GlideStop{"StopOnTheLastStep", {600, 500}, ClickButton::Left, 1, false}),
                         [](const ::testing::TestParamInfo<GlideStop>& info) { return std::string(info.param.name); });

TEST_F(StopAlwaysActsTest, ALongTextGoesOutInBoundedPieces) {
    SetSteps({{"1", "2", "0", "0", "1", "0"}});
    state.table.Edit().Row(0).typing = true;
    state.table.Edit().Row(0).textToType = "{a 100000}b";
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    // "{END}", then the text.
    EXPECT_EQ(StrokesSent(), 1u + 100001u);
    EXPECT_GT(desktop.pieceSizes.size(), 100u);
    EXPECT_LE(*std::max_element(desktop.pieceSizes.begin(), desktop.pieceSizes.end()), 256u);
    EXPECT_EQ(FakeDesktop::DescribeStroke(desktop.Sent().back().strokes.back()), "b");
}

TEST_F(StopAlwaysActsTest, AStopEndsTypingWithinAPiece) {
    SetSteps({{"1", "2", "0", "0", "1", "0"}, {"3", "4", "0", "0", "1", "0"}});
    state.table.Edit().Row(0).typing = true;
    state.table.Edit().Row(0).textToType = "{a 1000000}";
    desktop.onKeys = [&] {
        if (desktop.pieceSizes.size() == 3) StopAtNextPump();
    };
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.pieceSizes.size(), 3u);
    EXPECT_GT(StrokesSent(), 1u);
    EXPECT_LE(StrokesSent(), 1u + 2 * 256u);
    EXPECT_EQ(desktop.Placements(), 1);
}

TEST_F(StopAlwaysActsTest, ASingleClickTextStopsWithinAPieceToo) {
    state.single.Edit().job = SingleClickJob{"5", "6", "0", "1", "1"};
    state.single.Edit().sendText = true;
    state.single.Edit().sendTextValue = std::string(50000, 'z');
    desktop.onKeys = [&] {
        if (desktop.pieceSizes.size() == 2) StopAtNextPump();
    };
    app.Command3_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.pieceSizes.size(), 2u);
    EXPECT_LE(StrokesSent(), 2 * 256u);
    EXPECT_FALSE(state.single->sendText);
}

// --- The user's table after a stop.

TEST_F(StopAlwaysActsTest, EscapeDuringAStepsRepetitionsGivesItsLoopCountBack) {
    SetSteps({{"1", "2", "0", "1", "1", "5"}});
    loop.At(At(2500ms), [&] { desktop.TapKey(kVkEscape); });
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(desktop.LeftClicks(), 2);
    EXPECT_EQ(state.table->Row(0).loops, "5");
    EXPECT_EQ(window.loopFields, (std::vector<std::string>{"5", "4", "3", "5"}));
}

// --- A text that cannot be typed.

TEST_F(StopAlwaysActsTest, ARepeatCountAHundredThousandTypesWhole) {
    SetSteps({{"1", "2", "0", "0", "1", "0"}});
    state.table.Edit().Row(0).typing = true;
    state.table.Edit().Row(0).textToType = "{x 100000}";
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns
    EXPECT_EQ(StrokesSent(), 1u + 100000u);
    EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(StopAlwaysActsTest, ARefusedTextIsReportedOnceARunAndTheRunGoesOn) {
    SetSteps({{"1", "2", "0", "1", "1", "0"}, {"3", "4", "0", "1", "1", "0"}});
    state.table.Edit().Row(1).typing = true;
    state.table.Edit().Row(1).textToType = "ok{x 99999999}";
    state.run.Edit().tableLoop = true;
    loop.At(At(6500ms), [&] { desktop.TapKey(kVkEscape); });
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns

    EXPECT_EQ(desktop.LeftClicks(), 6);  // three passes of two steps
    EXPECT_EQ(StrokesSent(), 3u);        // "{END}" each pass; nothing of the text
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_NE(dialogs.Requests()[0].text.find("Step 2: Repeat count above 1000000 in the keys to send at position 3"),
              std::string::npos)
        << dialogs.Requests()[0].text;
}

// A desktop whose layout lacks some characters types the rest, and the
// characters it could not type are reported by step, once a run.
TEST_F(StopAlwaysActsTest, CharactersTheLayoutLacksAreReportedOnceARunByStep) {
    SetSteps({{"1", "2", "0", "1", "1", "0"}, {"3", "4", "0", "1", "1", "0"}});
    state.table.Edit().Row(1).typing = true;
    state.table.Edit().Row(1).textToType = "aöbéö";
    state.run.Edit().tableLoop = true;
    desktop.SetMissingCharacters(U"éö");
    loop.At(At(6500ms), [&] { desktop.TapKey(kVkEscape); });
    app.Command2_Click();
    loop.Pump();  // the loop turns once the handler returns

    EXPECT_EQ(desktop.LeftClicks(), 6);  // three passes of two steps
    // Each pass types "a" and "b" of the text.
    const std::vector<std::string> log = desktop.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "keys wait: a b"), 3) << ::testing::PrintToString(log);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_NE(dialogs.Requests()[0].text.find(
                  "Step 2: this desktop has no key for öé, so those keys were not typed (3 left out); the rest of the "
                  "text was."),
              std::string::npos)
        << dialogs.Requests()[0].text;
}

}  // namespace
}  // namespace tapwell::test
