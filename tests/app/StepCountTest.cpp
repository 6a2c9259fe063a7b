// Changing the number of steps: the dialog, the rows it builds and the layout.
#include <gtest/gtest.h>

#include "app/StepCount.h"
#include "app/WindowCallLog.h"
#include "common/Version.h"
#include "settings/StepRecords.h"

namespace tapwell::test {
namespace {

// A row count with the layout expected for it. Positions and heights are in pixels, frame5Top
// being the top of the control bar; scrollMax is zero or negative, because scrolling down counts
// downwards.
struct LayoutCase {
    int steps;
    double panelHeight;
    double frame5Top;
    bool scrollVisible;
    int scrollMax;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.steps << " steps"; }

class StepCountLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(StepCountLayoutTest, PanelControlBarScrollBarAndWindowFollowTheRows) {
    const LayoutCase c = GetParam();
    // The second argument is the number of rows that exist, which is at least one: a count of 0
    // keeps row 0.
    const TableLayout layout = StepCount::ComputeLayout(c.steps, std::max(c.steps, 1));
    EXPECT_NEAR(layout.panelTop, 105, 1e-9);
    EXPECT_NEAR(layout.panelHeight, c.panelHeight, 0.005);
    EXPECT_NEAR(layout.frame5Top, c.frame5Top, 0.005);
    // The control bar is 37 px high and the window ends 4 px below it.
    EXPECT_NEAR(layout.windowHeight, c.frame5Top + 41, 0.005);
    EXPECT_EQ(layout.scrollVisible, c.scrollVisible);
    EXPECT_EQ(layout.scrollMax, c.scrollMax);
    EXPECT_EQ(layout.scrollValue, 0);
    EXPECT_FALSE(layout.collapsed);
}

// The panel is 42.334 px plus 25.667 px a row, so ten rows give 299.004 and put the control bar at
// 105 + 299.004. From eleven rows on the bar stays at 105 + 298.2 and the rest is reached by
// scrolling: for 20 rows (555.674 - 298.2) / 25.67 is 10.03, which fits the -10.
INSTANTIATE_TEST_SUITE_P(
    Counts, StepCountLayoutTest,
    ::testing::Values(LayoutCase{0, 42.334, 147.334, false, 0},  // a count of 0 still shows row 0
                      LayoutCase{1, 68.001, 173.001, false, 0},
                      LayoutCase{10, 299.004, 404.004, false, 0},  // the control bar right under the panel
                      LayoutCase{11, 324.671, 403.2, true, -1},    // seen through 298.2 px
                      LayoutCase{20, 555.674, 403.2, true, -10},
                      LayoutCase{32768, 841098.59, 403.2, true, -32754}));  // counted in 25.67 px units

// Table() makes rows whose fields start with "r" and Store() makes file entries that start with
// "s", so a value shows at once whether a field was kept or read from the file. Answer() then
// plays one whole use of the dialog, queueing the reply first because the click asks for it.
class StepCountTest : public WindowLogFixture {
protected:
    // A table of `count` rows whose number fields read "r<row>", with choices
    // that differ from a new row's, as if the user had set them.
    void Table(int count) {
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < count; ++i) {
            const std::string v = "r" + std::to_string(i);
            rows.push_back({v, v, v, v, v, v});
        }
        SetSteps(rows);
        for (Step& s : state.table.Edit().Rows()) {
            s.button = ClickButton::Right;
            s.typing = true;
            s.textToType = "kept";
        }
        state.layout.Edit() = StepCount::ComputeLayout(count, count);
        loop.Pump();  // the window shows the table before the test begins
        log.changes.clear();
    }
    // Stored number fields for rows 0 .. count-1: "s<row>".
    void Store(int count) {
        app.Settings().Update([count](ProfileFile& file) {
            for (int i = 0; i < count; ++i) {
                const std::string v = "s" + std::to_string(i);
                for (const char* section : {"X", "Y", "MIN", "SEC", "#", "L"}) file.Set(section, RowKey(i), v);
            }
        });
    }
    void Answer(std::optional<std::string> answer) {
        dialogs.QueueInput(std::move(answer));
        app.Steps().SetSteps_Click();
        loop.Pump();  // the window is told what changed
    }
    // A row as a rebuild leaves it: default choices, "0" as the text to type, and number fields
    // holding what the file has, or an empty string where it has nothing.
    static Step Fresh(std::string stored) {
        Step s;
        s.x = s.y = s.minutes = s.seconds = s.clicks = s.loops = std::move(stored);
        s.textToType = "0";
        return s;
    }
};

TEST_F(StepCountTest, TheDialogIsCentredOnTheScreenWithItsPromptTitleAndDefault) {
    desktop.SetScreenSize(1024, 768);
    log.width = 259;
    log.height = 188.334;
    Answer(std::nullopt);
    // (1024 - 259) / 2 = 382.5 and (768 - 188.334) / 2 = 289.833: rounded, ties to even.
    EXPECT_EQ(dialogs.Log(),
              (std::vector<std::string>{"input \"Set Steps for " + AppCaption() +
                                        "\" default \"10\" at 382,290: Please enter number of steps: -> cancel"}));
}

TEST_F(StepCountTest, CancelEmptyLettersAndRefusedNumbersChangeNothing) {
    Table(5);
    Store(5);
    const std::vector<Step> before = state.table->Rows();
    const TableLayout layoutBefore = *state.layout;
    const std::string fileBefore = folder.Read("Settings.ini");
    struct Case {
        std::optional<std::string> answer;
        bool refused;
    };
    // Text that is no number ends quietly, with the dialog as the only log entry. A number that is
    // negative, fractional or above 32768 also brings up a message, and so does "0.0", although a
    // plain "0" is accepted.
    for (const Case& c :
         {Case{std::nullopt, false}, Case{"", false}, Case{"abc", false}, Case{"5x", false}, Case{"-3", true},
          Case{"2.5", true}, Case{"32769", true}, Case{"0.0", true}, Case{"1e9", true}}) {
        SCOPED_TRACE(c.answer.value_or("(cancel)"));
        dialogs.ClearLog();
        log.changes.clear();
        dialogs.QueueInput(c.answer);
        // Queued only where a box is expected: for the other cases the answer would be left over
        // and meet a later box.
        if (c.refused) dialogs.QueueAnswer(DialogAnswer::Ok);
        app.Steps().SetSteps_Click();
        loop.Pump();
        ASSERT_EQ(dialogs.Log().size(), c.refused ? 2u : 1u);
        if (c.refused) {
            EXPECT_EQ(dialogs.Log()[1],
                      "message \"" + AppCaption() + "\" Ok Exclamation: " + StepCount::kRefused + " -> Ok");
        }
        EXPECT_EQ(state.table->StepCountText(), "5");
        EXPECT_EQ(state.table->Rows(), before);
        EXPECT_EQ(state.layout->panelHeight, layoutBefore.panelHeight);
        EXPECT_EQ(log.Count(StateChange::Layout), 0);
        EXPECT_EQ(folder.Read("Settings.ini"), fileBefore);
    }
}

TEST_F(StepCountTest, ZeroTakesTheNumberOfRowsOnScreenAndRebuildsNothing) {
    Table(7);
    // The kept count says 3 while seven rows exist, so the result shows which of the two a 0 falls
    // back on.
    state.table.Edit().SetStepCountText("3");
    const std::vector<Step> before = state.table->Rows();
    Answer("0");
    EXPECT_EQ(state.table->StepCountText(), "7");
    EXPECT_EQ(state.table->Rows(), before);
    EXPECT_EQ(log.Count(StateChange::Layout), 0);
    EXPECT_TRUE(log.hints.empty());
}

TEST_F(StepCountTest, GrowingKeepsTheRowsChoicesAndReadsEveryNumberFieldFromTheFile) {
    Table(5);
    Store(7);  // row 7 has nothing stored
    Answer("8");
    ASSERT_EQ(state.table->RowCount(), 8);
    EXPECT_EQ(state.table->StepCountText(), "8");
    // Row 0 is reset, rows 1..4 keep their choices, rows 5..7 are copies of the reset row 0.
    EXPECT_EQ(state.table->Row(0), Fresh("s0"));
    for (int i = 1; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Step& s = state.table->Row(i);
        EXPECT_EQ(s.x, "s" + std::to_string(i));
        EXPECT_EQ(s.loops, "s" + std::to_string(i));
        EXPECT_EQ(s.button, ClickButton::Right);
        EXPECT_TRUE(s.typing);
        EXPECT_EQ(s.textToType, "kept");
    }
    EXPECT_EQ(state.table->Row(5), Fresh("s5"));
    EXPECT_EQ(state.table->Row(6), Fresh("s6"));
    // Nothing is stored for row 7, so its fields end up empty and do not keep the "s0" of the row
    // it was copied from.
    EXPECT_EQ(state.table->Row(7), Fresh(""));
    EXPECT_EQ(state.numberColours->size(), 8u);
}

TEST_F(StepCountTest, ShrinkingOrKeepingTheCountCreatesRowsOneOnwardAnew) {
    // The pair 5 -> 5 shows that an unchanged count is no shortcut: the rows are still made anew
    // and lose the choices that Table() set.
    for (const auto& [from, to] : {std::pair{8, 5}, std::pair{5, 5}}) {
        SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
        Table(from);
        Store(8);
        Answer(std::to_string(to));
        ASSERT_EQ(state.table->RowCount(), to);
        for (int i = 0; i < to; ++i) EXPECT_EQ(state.table->Row(i), Fresh("s" + std::to_string(i))) << i;
    }
}

TEST_F(StepCountTest, TheWindowCollapsesWithLoadingWhileEventsAreProcessedOnceAndOpensAfter) {
    Table(3);
    bool seenCollapsed = false;
    int rowsWhileCollapsed = 0;
    // Runs in the turn that the set-up gives the event loop while the window is collapsed. Without
    // that turn it would first run in Answer()'s Pump(), with the window open again, and
    // seenCollapsed would stay false.
    loop.After(0ms, [&] {
        seenCollapsed = state.layout->collapsed && state.hint->text == "LOADING";
        rowsWhileCollapsed = state.table->RowCount();
    });
    Answer("12");
    EXPECT_TRUE(seenCollapsed);
    EXPECT_EQ(rowsWhileCollapsed, 3);  // nothing was rebuilt yet
    EXPECT_EQ(log.hints, (std::vector<std::string>{"LOADING", ""}));
    EXPECT_FALSE(state.layout->collapsed);
    EXPECT_EQ(state.table->RowCount(), 12);
    EXPECT_TRUE(state.layout->scrollVisible);
    EXPECT_EQ(state.layout->scrollMax, -2);
    EXPECT_NEAR(state.layout->frame5Top, 105 + 298.2, 1e-9);
    // Told once collapsed, inside the set-up's own turn of the loop, and once opened again.
    EXPECT_EQ(log.Count(StateChange::Layout), 2);
}

TEST_F(StepCountTest, TheCountIsKeptAsTyped) {
    Table(2);
    Answer(" 3 ");
    EXPECT_EQ(state.table->StepCountText(), " 3 ");
    EXPECT_EQ(state.table->RowCount(), 3);
}

TEST_F(StepCountTest, NotesStayWithRowPositionsThroughShrinkingAndGrowing) {
    Table(5);
    state.marks.Edit().notes = {"a", "b", "c", "d", "e"};
    Answer("3");
    EXPECT_EQ(state.table->RowCount(), 3);
    // Rows 3 and 4 did not exist in between, yet "d" and "e" must still be there, so shrinking may
    // not cut the notes.
    Answer("5");
    EXPECT_EQ(state.marks->notes, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(StepCountTest, FromElevenDownToTenTheScrollBarGoesAndTheBarSitsUnderThePanel) {
    Table(11);
    // -1 is the end of the range for eleven rows. Ten rows have no range, and a value left there
    // would keep the table shifted with no scroll bar to bring it back.
    state.layout.Edit().scrollValue = -1;
    Answer("10");
    EXPECT_FALSE(state.layout->scrollVisible);
    EXPECT_EQ(state.layout->scrollMax, 0);
    EXPECT_EQ(state.layout->scrollValue, 0);
    EXPECT_NEAR(state.layout->frame5Top, 105 + 299.004, 0.005);
}

TEST_F(StepCountTest, RebuildForACountOfZeroLeavesTheSingleRow) {
    Table(4);
    state.table.Edit().SetStepCountText("0");
    // Called directly, because through the dialog a 0 becomes the number of rows on screen and
    // rebuilds nothing.
    app.Steps().RebuildStepRows();
    EXPECT_EQ(state.table->RowCount(), 1);
    EXPECT_EQ(state.table->Row(0).x, "r0");  // row 0 is never rebuilt
    EXPECT_FALSE(state.layout->scrollVisible);
}

}  // namespace
}  // namespace tapwell::test

namespace tapwell {
namespace {

TEST(StepCountLayout, ScrollingToTheEndOfTheLongestTableShowsItsLastRow) {
    TableLayout layout = StepCount::ComputeLayout(32768, 32768);
    const double scrolled = -layout.scrollMax * 25.67;
    // Rows stand 385 / 15 = 25.667 px apart but the scroll unit is 25.67 px, a difference that
    // adds up to about 109 px over the whole table. With scrollMax at -32754 the table moves
    // 840795.18 px, and the last row's top, 841059.67, comes to about 264.5, inside the visible
    // part.
    const double lastRowTop = 40 + 32767 * (385.0 / 15.0);
    EXPECT_GE(lastRowTop - scrolled, 40.0);        // not scrolled away above the headings' line
    EXPECT_LE(lastRowTop + 19 - scrolled, 298.2);  // and above the control bar
}

}  // namespace
}  // namespace tapwell
