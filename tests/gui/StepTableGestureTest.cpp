// Gestures on the step table of the main window, made through the window
// system offscreen, over the application on fakes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <cmath>
#include <optional>

#include "app/StepCount.h"
#include "app/StepEditor.h"
#include "helpers/MainWindowFixture.h"
#include "settings/SettingsKeys.h"

namespace tapwell::test {
namespace {

// Plays mouse, key and wheel gestures on the step table and compares the outcome with the step
// data in `state`, with what the widgets show and, where a box opens, with the fake dialogs' log.
// The tests fill the table through DistinctRows, so a text found in the wrong row or column gives
// away where it came from. Widgets are found by name, a field's name prefix coming from FieldName
// and its row from the index, while TextOf reaches the same field in the data. A test that edits
// `state` directly and needs it drawn calls ShowState before the gesture, and pending events are
// processed before results that may arrive late are read.
const char* FieldName(StepField f) {
    switch (f) {
        case StepField::X: return "Text8";
        case StepField::Y: return "Text9";
        case StepField::Minutes: return "Text10";
        case StepField::Seconds: return "Text11";
        case StepField::Clicks: return "Text12";
        case StepField::Loops: return "Text16";
    }
    // Reached only by a value that matches no case. A new StepField needs a case here and in
    // TextOf, and an entry in kAllFields, or the whole-table checks pass it over.
    return "";
}

// Returns a reference into the step, not a copy, so a test can also write through it: the
// fill-down test builds its expected rows by assigning to TextOf(expected, f).
std::string& TextOf(Step& s, StepField f) {
    switch (f) {
        case StepField::X: return s.x;
        case StepField::Y: return s.y;
        case StepField::Minutes: return s.minutes;
        case StepField::Seconds: return s.seconds;
        case StepField::Clicks: return s.clicks;
        case StepField::Loops: return s.loops;
    }
    // A reference must refer to something, so a value that matches no case falls back to x.
    return s.x;
}
// The cast makes overload resolution pick the function above, so this does not call itself. It
// holds because that function only selects a member and writes nothing, and the result is const
// again for the caller.
const std::string& TextOf(const Step& s, StepField f) { return TextOf(const_cast<Step&>(s), f); }

// The six text columns, in the order in which DistinctRows fills them. Tab visits them in a
// different order, so the tabbing test has a list of its own.
constexpr StepField kAllFields[] = {StepField::X,       StepField::Y,      StepField::Minutes,
                                    StepField::Seconds, StepField::Clicks, StepField::Loops};

// A point of the scroll bar's down arrow that the control bar does not cover.
QPoint ArrowDown(QScrollBar* bar) {
    // The style needs the bar's range, position and steps to place its parts, so they are copied
    // from the live bar. A default option would describe some other scroll bar, and the arrow's
    // rectangle might not match the one on screen.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    const QRect arrow = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar);
    // Centred across the arrow but only one pixel below its top edge; the arrow's centre could lie
    // under the control bar, which would then get the click.
    return QPoint(arrow.center().x(), arrow.top() + 1);
}

// The lookups below search by name on every call and keep no pointer. A field's name follows the
// row it currently shows, so after scrolling a pointer kept from before may stand for another row.
class StepTableGestureTest : public MainWindowFixture {
protected:
    // `count` rows whose every field holds a text of its own: column letter and row.
    void DistinctRows(int count) {
        // The leading digit tells the column, from 1 for X to 6 for Loops, and the rest is the row
        // counted from zero. Row 3 holds 13, 23, 33, 43, 53, 63, and the seconds of row 12 are
        // "412".
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < count; ++r) {
            const std::string n = std::to_string(r);
            rows.push_back({"1" + n, "2" + n, "3" + n, "4" + n, "5" + n, "6" + n});
        }
        SetSteps(rows);
        // The layout has to be worked out for the new row count before drawing, because the scroll
        // range comes with it: 20 rows give a scroll bar maximum of 10, and 11 rows a maximum of
        // 1.
        state.layout.Edit() = StepCount::ComputeLayout(count, count);
        ShowState();
    }

    EntryField* FieldWidget(int row, StepField f) { return Named<EntryField>(Indexed(FieldName(f), row)); }
    PictureWidget* Picture(const char* name, int row) { return Named<PictureWidget>(Indexed(name, row)); }
    QLabel* Number(int row) { return Named<QLabel>(Indexed("Label8", row)); }
    // The row highlight is a change of the number's text colour, so it is read from the label's
    // WindowText palette role.
    QColor NumberColour(int row) { return Number(row)->palette().color(QPalette::WindowText); }
};

// --- Fill-down ---------------------------------------------------------------

enum class Act { DoubleClick, Press, ClickX0 };
// `field` defaults to Seconds, so {Act::DoubleClick, 3} means the seconds field of row 3. ClickX0
// ignores both `row` and `field` and clicks the X field of row 0, which serves as a way to leave
// the field being worked on.
struct Gesture {
    Act act;
    int row;
    StepField field = StepField::Seconds;
};
// `name` also becomes the suffix of the generated test's name, so it must be unique in the list
// and made only of characters GoogleTest accepts there. An empty `filled` means the whole table
// must stay as it was.
struct FillDownCase {
    const char* name;
    std::vector<Gesture> gestures;
    std::optional<std::pair<StepField, int>> filled;  // column and source row, or no fill
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures;
// without it the struct would appear as raw bytes.
void PrintTo(const FillDownCase& c, std::ostream* os) { *os << c.name; }

class FillDownTest : public StepTableGestureTest, public ::testing::WithParamInterface<FillDownCase> {};

// Plays the gestures and then checks all 36 cells, both in the data and on screen. When a fill is
// expected, every row of that column takes the source's text, rows above the source included: with
// the source in Seconds of row 3, rows 0 to 5 all read "43". The other five columns must keep
// their own texts.
TEST_P(FillDownTest, TwoDoubleClicksAndAPressCopyTheFieldDownItsColumn) {
    const FillDownCase& c = GetParam();
    DistinctRows(6);
    // A copy taken before the gestures. The source text is read from it too, so the expectation
    // does not depend on what the fill did to the table.
    const std::vector<Step> before = state.table->Rows();
    for (const Gesture& g : c.gestures) {
        if (g.act == Act::DoubleClick) UserDoubleClick(FieldWidget(g.row, g.field));
        if (g.act == Act::Press) UserClick(FieldWidget(g.row, g.field));
        if (g.act == Act::ClickX0) UserClick(FieldWidget(0, StepField::X));
    }
    QApplication::processEvents();
    for (int r = 0; r < 6; ++r) {
        for (StepField f : kAllFields) {
            Step expected = before[static_cast<size_t>(r)];
            if (c.filled && c.filled->first == f) {
                TextOf(expected, f) = TextOf(before[static_cast<size_t>(c.filled->second)], f);
            }
            EXPECT_EQ(TextOf(state.table->Row(r), f), TextOf(expected, f)) << "row " << r << " " << FieldName(f);
            EXPECT_EQ(FieldWidget(r, f)->text().toStdString(), TextOf(expected, f))
                << "row " << r << " " << FieldName(f);
        }
    }
}

// A fill takes at least two double clicks on one field followed by a press on that same field.
// Minutes, Seconds, Clicks and Loops fill, and X does not. The refused cases each break one
// condition: too few double clicks, a change of row or column between them, a press on another
// row, or a visit to another field before the press.
INSTANTIATE_TEST_SUITE_P(
    Gestures, FillDownTest,
    ::testing::Values(
        FillDownCase{"Seconds",
                     {{Act::DoubleClick, 3}, {Act::DoubleClick, 3}, {Act::Press, 3}},
                     std::pair{StepField::Seconds, 3}},
        FillDownCase{"Minutes",
                     {{Act::DoubleClick, 1, StepField::Minutes},
                      {Act::DoubleClick, 1, StepField::Minutes},
                      {Act::Press, 1, StepField::Minutes}},
                     std::pair{StepField::Minutes, 1}},
        FillDownCase{"Clicks",
                     {{Act::DoubleClick, 5, StepField::Clicks},
                      {Act::DoubleClick, 5, StepField::Clicks},
                      {Act::Press, 5, StepField::Clicks}},
                     std::pair{StepField::Clicks, 5}},
        FillDownCase{"Loops",
                     {{Act::DoubleClick, 0, StepField::Loops},
                      {Act::DoubleClick, 0, StepField::Loops},
                      {Act::Press, 0, StepField::Loops}},
                     std::pair{StepField::Loops, 0}},
        FillDownCase{"ThreeDoubleClicksThenAPress",
                     {{Act::DoubleClick, 2}, {Act::DoubleClick, 2}, {Act::DoubleClick, 2}, {Act::Press, 2}},
                     std::pair{StepField::Seconds, 2}},
        FillDownCase{
            "PositionFieldsDoNotFill",
            {{Act::DoubleClick, 3, StepField::X}, {Act::DoubleClick, 3, StepField::X}, {Act::Press, 3, StepField::X}},
            std::nullopt},
        FillDownCase{"OneDoubleClickIsNotEnough", {{Act::DoubleClick, 3}, {Act::Press, 3}}, std::nullopt},
        FillDownCase{
            "DoubleClicksOnTwoRows", {{Act::DoubleClick, 2}, {Act::DoubleClick, 3}, {Act::Press, 3}}, std::nullopt},
        FillDownCase{
            "PressOnAnotherRow", {{Act::DoubleClick, 3}, {Act::DoubleClick, 3}, {Act::Press, 4}}, std::nullopt},
        FillDownCase{"LeavingTheFieldStartsAgain",
                     {{Act::DoubleClick, 3}, {Act::DoubleClick, 3}, {Act::ClickX0, 0}, {Act::Press, 3}},
                     std::nullopt},
        FillDownCase{
            "AnotherColumnOfTheSameRowStartsAgain",
            {{Act::DoubleClick, 3}, {Act::DoubleClick, 3, StepField::Clicks}, {Act::Press, 3, StepField::Clicks}},
            std::nullopt}),
    [](const ::testing::TestParamInfo<FillDownCase>& info) { return info.param.name; });

// --- Row highlight, capture row, caret, hints ------------------------------------

TEST_F(StepTableGestureTest, AClickInAFieldHighlightsItsRowAndTheIntervalClicksAndLoopFieldsTakeTheCapture) {
    struct Case {
        StepField field;
        bool takesCapture;
    };
    for (Case c : {Case{StepField::X, false}, Case{StepField::Y, false}, Case{StepField::Minutes, true},
                   Case{StepField::Seconds, true}, Case{StepField::Clicks, true}, Case{StepField::Loops, true}}) {
        SCOPED_TRACE(FieldName(c.field));
        DistinctRows(6);
        // Row 4 starts white and rows 1, 3 and 5 start coloured, so the check passes only if the
        // click both marks its own row red and turns the others back to white.
        state.numberColours.Edit() = {kWhite, kGreen, kWhite, kYellow, kWhite, kRed};  // as a run may leave them
        // Starts on a row other than the clicked one, so both outcomes can be told apart: an X or
        // Y field must leave it at 1, and the other four must move it to 4.
        state.capture.Edit().captureRow = 1;
        ShowState();
        UserClick(FieldWidget(4, c.field));
        QApplication::processEvents();
        EXPECT_EQ(state.capture->captureRow, c.takesCapture ? 4 : 1);
        for (int r = 0; r < 6; ++r) {
            EXPECT_EQ(NumberColour(r), Colour(r == 4 ? kRed : kWhite)) << "row " << r;
        }
        EXPECT_EQ(QApplication::focusWidget(), FieldWidget(4, c.field));
    }
}

TEST_F(StepTableGestureTest, TabbingIntoAFieldPutsTheCaretAtTheStart) {
    DistinctRows(3);
    // Five characters, so that the start and the end of the field are clearly different caret
    // positions.
    state.table.Edit().Row(2).seconds = "12345";
    ShowState();
    UserClick(FieldWidget(2, StepField::Minutes));
    // Tab walks a row's fields from left to right.
    for (StepField f : {StepField::Seconds, StepField::X, StepField::Y, StepField::Clicks, StepField::Loops}) {
        EntryField* field = FieldWidget(2, f);
        field->end(false);  // so that only the focus can bring the caret back
        // The key goes to whichever widget has the focus, which is the field reached in the
        // previous round. The loop's list must therefore follow the real tab order, starting after
        // Minutes, where the click put the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), field) << FieldName(f);
        EXPECT_EQ(field->cursorPosition(), 0) << FieldName(f);
    }
}

TEST_F(StepTableGestureTest, MovingThePointerOverARowShowsTheHintOfEachControl) {
    DistinctRows(3);
    struct Case {
        QString widget;
        QString hint;
    };
    // The numbers come from DistinctRows: Text10(1) is the minutes of row 1, hence 31, and
    // Text16(2) the loops of row 2, hence 62. The X and Y hints have a space after the equals
    // sign.
    const Case cases[] = {
        {"Text10(1)", "MINS=31"},   {"Text11(1)", "SECS=41"},   {"Text8(1)", "X= 11"},
        {"Text9(2)", "Y= 22"},      {"Text12(0)", "CLICKS=50"}, {"Text16(2)", "STEP L=62"},
        {"Picture1(1)", "L Click"}, {"Picture2(1)", "R Click"}, {"Text14(2)", "TEXT"},
    };
    for (const Case& c : cases) {
        // Puts a known text in the hint line first, so a hint left over from the previous control
        // cannot pass for this one's.
        state.hint.Edit().text = "before";
        ShowState();
        QWidget* widget = Named<QWidget>(c.widget);
        UserMove(widget);
        EXPECT_EQ(HintLine(), c.hint) << c.widget.toStdString();
        if (auto* field = qobject_cast<EntryField*>(widget)) {
            EXPECT_EQ(field->toolTip(), field->text()) << c.widget.toStdString();
        }
    }
    // The loop never moves the pointer onto these three squares of row 0, so their tooltips must
    // be there without hovering. Unlike a field's tooltip they are fixed texts, not the row's
    // value.
    EXPECT_EQ(Picture("Picture1", 0)->toolTip(), "Left Click");
    EXPECT_EQ(Picture("Picture2", 0)->toolTip(), "Right Click");
    EXPECT_EQ(Picture("Text14", 0)->toolTip(), "Text To Type");
}

// The length limits hold for typing only: a value the program put in a row
// (a capture of a position left of the primary screen, a loaded file) shows
// whole, and typing cannot make it longer.
TEST_F(StepTableGestureTest, AStoredValueLongerThanTheTypingLimitIsShownWholeAndTypingCannotLengthenIt) {
    SetSteps({{"-1280", "-1024", "120", "7", "1", "0"}, {"5", "6", "1", "2", "3", "4"}});
    state.layout.Edit() = StepCount::ComputeLayout(2, 2);
    ShowState();
    struct Case {
        StepField field;
        std::string stored;
        int limit;
    };
    for (Case c :
         {Case{StepField::X, "-1280", 4}, Case{StepField::Y, "-1024", 4}, Case{StepField::Minutes, "120", 2}}) {
        SCOPED_TRACE(FieldName(c.field));
        EntryField* field = FieldWidget(0, c.field);
        EXPECT_EQ(field->text().toStdString(), c.stored);
        UserClick(field);
        // The caret goes to the end so that the Backspaces further down remove the last
        // characters, just as pop_back does on the expected text.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_1);
        EXPECT_EQ(field->text().toStdString(), c.stored);
        EXPECT_EQ(TextOf(state.table->Row(0), c.field), c.stored);
        // Shortened below the limit, the field takes typing up to the limit again.
        std::string shortened = c.stored;
        // Stops one character short of the limit, leaving room for exactly one of the three nines.
        // With a limit of 4, "-1280" shrinks to "-12" and becomes "-129"; with a limit of 2, "120"
        // shrinks to "1" and becomes "19".
        while (static_cast<int>(shortened.size()) > c.limit - 1) {
            QTest::keyClick(field, Qt::Key_Backspace);
            shortened.pop_back();
        }
        QTest::keyClicks(field, "999");
        const std::string expected = shortened + "9";
        EXPECT_EQ(field->text().toStdString(), expected);
        EXPECT_EQ(TextOf(state.table->Row(0), c.field), expected);
        // Another row bound to the same widgets later shows its own value whole.
        EXPECT_EQ(FieldWidget(1, c.field)->text().toStdString(), TextOf(state.table->Row(1), c.field));
    }
}

// --- Button squares ------------------------------------------------------------

TEST_F(StepTableGestureTest, ClickingASquareChoosesThatRowsButtonAndDoubleClickingChoosesForEveryRow) {
    struct Case {
        const char* square;
        bool doubleClick;
        int row;
        ClickButton chosen;
    };
    for (Case c : {Case{"Picture2", false, 2, ClickButton::Right}, Case{"Picture1", false, 1, ClickButton::Left},
                   Case{"Picture2", true, 4, ClickButton::Right}, Case{"Picture1", true, 0, ClickButton::Left}}) {
        SCOPED_TRACE(std::string(c.square) + (c.doubleClick ? " double" : " single") + " row " + std::to_string(c.row));
        DistinctRows(14);  // more rows than are in sight: the double click reaches them too
        for (int r = 0; r < 14; ++r) {
            // Even rows start Left and odd rows Right, so each single click in the list really
            // changes its row: row 2 from Left to Right, row 1 from Right to Left. A double click
            // always has seven rows to change.
            state.table.Edit().Row(r).button = r % 2 ? ClickButton::Right : ClickButton::Left;
        }
        const std::vector<Step> before = state.table->Rows();
        ShowState();
        if (c.doubleClick) {
            UserDoubleClick(Picture(c.square, c.row));
        } else {
            UserClick(Picture(c.square, c.row));
        }
        QApplication::processEvents();
        for (int r = 0; r < 14; ++r) {
            const bool changed = c.doubleClick || r == c.row;
            const ClickButton expected = changed ? c.chosen : before[static_cast<size_t>(r)].button;
            // Compares whole steps, with only the button replaced in the copy, so a gesture that
            // also disturbed a text or the typing flag would fail.
            EXPECT_EQ(state.table->Row(r),
                      [&] {
                          Step s = before[static_cast<size_t>(r)];
                          s.button = expected;
                          return s;
                      }())
                << "row " << r;
            if (r < 8) {  // in sight: the squares show the choice
                // Green marks the chosen button and red the other one, so both squares of a row
                // have to change together.
                const bool left = expected == ClickButton::Left;
                EXPECT_EQ(ShownColour(Picture("Picture1", r)), Colour(left ? kGreen : kRed)) << "row " << r;
                EXPECT_EQ(ShownColour(Picture("Picture2", r)), Colour(left ? kRed : kGreen)) << "row " << r;
            }
        }
    }
}

// --- Text to type --------------------------------------------------------------

struct StepTextCase {
    // `text` and `typing` are what the row holds before the click, and the expected members what
    // it holds afterwards. The clicks are part of it because switching typing on sets them to "1";
    // otherwise row 2 keeps the "52" it got from DistinctRows.
    const char* name;
    std::string text;
    bool typing;
    std::optional<std::string> answer;  // nothing: cancel
    std::string expectedText;
    bool expectedTyping;
    std::string expectedClicks;
};
void PrintTo(const StepTextCase& c, std::ostream* os) { *os << c.name; }

class TextToTypeTest : public StepTableGestureTest, public ::testing::WithParamInterface<StepTextCase> {};

TEST_P(TextToTypeTest, ClickingTheBoxAsksForTheTextAndShowsWhetherTheStepTypes) {
    const StepTextCase& c = GetParam();
    DistinctRows(4);
    Step& row = state.table.Edit().Row(2);
    row.textToType = c.text;
    row.typing = c.typing;
    // Taken after the row was prepared, so what differs later is the work of the click and the
    // answer alone.
    const std::vector<Step> before = state.table->Rows();
    ShowState();
    // The answer has to be waiting before the click, since the click is what opens the box.
    dialogs.QueueInput(c.answer);
    UserClick(Picture("Text14", 2));
    QApplication::processEvents();

    const std::string shownAnswer = c.answer ? "\"" + *c.answer + "\"" : "cancel";
    // Exactly one box may open, and it offers the row's stored text as its default even while
    // typing is off.
    EXPECT_EQ(dialogs.Log(), std::vector<std::string>{"input \"Text To Type\" default \"" + c.text +
                                                      "\": What to type: -> " + shownAnswer});
    Step expected = before[2];
    expected.textToType = c.expectedText;
    expected.typing = c.expectedTyping;
    expected.clicks = c.expectedClicks;
    EXPECT_EQ(state.table->Row(2), expected);
    for (int r : {0, 1, 3}) EXPECT_EQ(state.table->Row(r), before[static_cast<size_t>(r)]) << "row " << r;
    EXPECT_EQ(FieldWidget(2, StepField::Clicks)->text().toStdString(), c.expectedClicks);
    EXPECT_EQ(ShownColour(Picture("Text14", 2)), Colour(c.expectedTyping ? kYellow : kOlive));
    EXPECT_EQ(ShownColour(Picture("Text14", 1)), Colour(kOlive));
}

// An empty answer and a cancel have the same effect: typing goes off, the old text stays for later
// and the clicks are left alone. Any other answer here replaces the text, switches typing on and
// sets the clicks to "1".
INSTANTIATE_TEST_SUITE_P(
    Answers, TextToTypeTest,
    ::testing::Values(StepTextCase{"AWordSwitchesTypingOn", "0", false, "hello", "hello", true, "1"},
                      StepTextCase{"ANewWordReplacesTheOld", "hi", true, "bye now", "bye now", true, "1"},
                      StepTextCase{"NothingSwitchesTypingOffAndKeepsTheText", "hello", true, "", "hello", false, "52"},
                      StepTextCase{"CancelSwitchesTypingOffAndKeepsTheText", "hello", true, std::nullopt, "hello",
                                   false, "52"},
                      StepTextCase{"CancelWhileOffChangesNothing", "word", false, std::nullopt, "word", false, "52"}),
    [](const ::testing::TestParamInfo<StepTextCase>& info) { return info.param.name; });

// --- Notes ---------------------------------------------------------------------

TEST_F(StepTableGestureTest, ALeftPressOnAStepNumberOpensTheNoteMenuAndARightPressTheMainMenu) {
    DistinctRows(3);
    for (auto [button, menu] :
         {std::pair{Qt::LeftButton, "an"}, std::pair{Qt::RightButton, "menu"}, std::pair{Qt::MiddleButton, "an"}}) {
        // Cleared before each press, so the right button can be seen to leave it alone. It holds
        // the row as text counted from zero: "2" stands for the third step. The middle button acts
        // like the left one.
        state.editor.noteRow = "";
        PopupChooser chooser("");  // only look, then close
        UserClick(Number(2), button);
        EXPECT_EQ(chooser.menuName.toStdString(), menu);
        EXPECT_EQ(state.editor.noteRow, button == Qt::RightButton ? "" : "2");
    }
    // Opening either menu must not ask for a note yet; the box belongs to the menu's AddNote item.
    EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(StepTableGestureTest, AddNoteStoresTheNoteForTheRowAndShowsItAsTheNumbersTooltip) {
    DistinctRows(4);
    struct Case {
        int row;
        std::optional<std::string> answer;
        std::string expectedNote;  // what the row's note is afterwards
    };
    // The cases build on one another and must keep their order: the cancel on row 1 is checked
    // against the note the first case stored, and the empty answer then removes that note.
    const Case cases[] = {
        {1, "click the OK button", "click the OK button"},
        {3, "last one", "last one"},
        {1, std::nullopt, "click the OK button"},  // cancel keeps the old note
        {1, "", ""},                               // an empty note removes it
    };
    for (const Case& c : cases) {
        dialogs.ClearLog();
        // Read before the box opens, because the stored note is what the box must offer as its
        // default. For the third case that is "click the OK button".
        const std::string before = app.Settings().ReadSetting(keys::kStepNotesSection, std::to_string(c.row));
        dialogs.QueueInput(c.answer);
        PopupChooser chooser("AddNote");
        UserClick(Number(c.row));
        QApplication::processEvents();
        ASSERT_TRUE(chooser.chosen) << "row " << c.row;
        EXPECT_EQ(chooser.menuName, "an");
        EXPECT_EQ(dialogs.Log(),
                  std::vector<std::string>{"input \"Note for the step\" default \"" + before +
                                           "\": Please enter a note: -> " +
                                           (c.answer ? "\"" + *c.answer + "\"" : std::string("cancel"))});
        EXPECT_EQ(app.Settings().ReadSetting(keys::kStepNotesSection, std::to_string(c.row)), c.expectedNote);
        EXPECT_EQ(Number(c.row)->toolTip().toStdString(), c.expectedNote);
    }
    // Other rows have none.
    EXPECT_EQ(Number(0)->toolTip(), "");
    EXPECT_EQ(Number(2)->toolTip(), "");
    // Row 3's note must outlast the later cancel and removal on row 1.
    EXPECT_EQ(Number(3)->toolTip(), "last one");
}

TEST_F(StepTableGestureTest, MovingOverAStepNumberShowsTheRowsNoteAsItsTooltip) {
    DistinctRows(3);
    state.marks.Edit().notes = {"", "check the field", ""};
    // The note arrives after the row was drawn; moving over the number reads it.
    UserMove(Number(1));
    EXPECT_EQ(Number(1)->toolTip(), "check the field");
    UserMove(Number(2));
    EXPECT_EQ(Number(2)->toolTip(), "");
}

// --- Scrolling -----------------------------------------------------------------

TEST_F(StepTableGestureTest, ScrollingMovesTheTableInWholeRowsAndBindsTheRowsInSight) {
    struct Case {
        const char* name;
        std::function<void(QScrollBar*)> gesture;
        int value;  // the scroll bar's value afterwards
    };
    auto wheel = [](QScrollBar* bar, int notches) {
        // Qt counts 120 units of angle to one wheel notch, and a negative vertical angle scrolls
        // down, so one notch here is -120.
        QWheelEvent event(QPointF(4, 20), bar->mapToGlobal(QPointF(4, 20)), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &event);
    };
    // How many rows a notch moves is a setting of the platform, so the expected value is read from
    // Qt and not written as a number.
    const int notchRows = QApplication::wheelScrollLines();
    const Case cases[] = {
        {"arrow down", [](QScrollBar* bar) { QTest::keyClick(bar, Qt::Key_Down); }, 1},
        {"two arrows down",
         [](QScrollBar* bar) {
             QTest::keyClick(bar, Qt::Key_Down);
             QTest::keyClick(bar, Qt::Key_Down);
         },
         2},
        {"page down", [](QScrollBar* bar) { QTest::keyClick(bar, Qt::Key_PageDown); }, 10},
        {"end", [](QScrollBar* bar) { QTest::keyClick(bar, Qt::Key_End); }, 10},
        {"wheel one notch", [wheel](QScrollBar* bar) { wheel(bar, 1); }, notchRows},
        {"down arrow", [](QScrollBar* bar) { UserClick(bar, Qt::LeftButton, ArrowDown(bar)); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DistinctRows(20);
        auto* bar = Named<QScrollBar>("VScroll1");
        ASSERT_TRUE(bar->isVisible());
        ASSERT_EQ(bar->maximum(), 10);
        c.gesture(bar);
        QApplication::processEvents();
        ASSERT_EQ(bar->value(), c.value);
        // The layout keeps the scroll position as the negative of the bar's value: two arrows down
        // give 2 on the bar and -2 here.
        EXPECT_EQ(state.layout->scrollValue, -c.value);
        // The first row in sight sits right under the headings, whole.
        auto* table = mainWindow.Table();
        EntryField* first = FieldWidget(c.value, StepField::X);
        // The headings end at 40. Rows are placed by kRowPitch while scrolling moves them by
        // kScrollUnit, so any difference between the two, times the value, remains in the expected
        // top. Only the final sum is rounded.
        const double expectedTop = 40 + c.value * StepTableView::kRowPitch - c.value * StepTableView::kScrollUnit;
        EXPECT_EQ(first->y(), static_cast<int>(std::lround(expectedTop)));
        EXPECT_EQ(first->parentWidget(), table);
        // Every row in the viewing area is bound to its own row and shows its values.
        for (int r = c.value; r < std::min(c.value + 10, 20); ++r) {
            EXPECT_EQ(Number(r)->text(), r == 0 ? "1. " : QString("%1.").arg(r + 1));
            for (StepField f : kAllFields) {
                EntryField* field = table->Field(r, f);
                ASSERT_NE(field, nullptr) << "row " << r;
                EXPECT_TRUE(field->isVisible());
                EXPECT_EQ(field->objectName(), Indexed(FieldName(f), r));
                EXPECT_EQ(field->text().toStdString(), TextOf(state.table->Row(r), f)) << "row " << r;
            }
        }
        // Rows above the one in sight have scrolled out of the panel (or have no widgets).
        for (int r = 0; r + 1 < c.value; ++r) {
            EntryField* field = table->Field(r, StepField::X);
            if (field) {
                EXPECT_LT(field->y() + field->height(), 40) << "row " << r;
            }
        }
        // Typing into a scrolled row edits that row.
        EntryField* target = table->Field(c.value + 2, StepField::Seconds);
        UserClick(target);
        QTest::keyClick(target, Qt::Key_End);
        QTest::keyClicks(target, "9");
        // Shows that the edit follows the binding and not the place on screen: at value 10 the
        // field belongs to row 12, and its "412" becomes "4129".
        EXPECT_EQ(state.table->Row(c.value + 2).seconds, "4" + std::to_string(c.value + 2) + "9");
        // Back to the top.
        QTest::keyClick(bar, Qt::Key_Home);
        ShowState();
        EXPECT_EQ(state.layout->scrollValue, 0);
        EXPECT_EQ(FieldWidget(0, StepField::X)->y(), 40);
    }
}

// The wheel scrolls the table wherever the pointer is over its rows (fields,
// numbers, squares, the panel between them), by whole rows as over the bar.
TEST_F(StepTableGestureTest, TheWheelOverTheRowsScrollsLikeOverTheScrollBar) {
    const auto wheelAt = [this](QWidget* widget, QPoint at, int notches) {
        // Delivered as the window system does: to the widget under the pointer.
        const QPoint inWindow = widget->mapTo(&mainWindow, at);
        // Takes whatever lies at that point of the window, which need not be the widget passed in:
        // for "between two rows" the offset of 22 is meant to land below the field, on the panel.
        QWidget* target = mainWindow.childAt(inWindow);
        // ASSERT returns from this lambda only, so after a failure the test goes on to the next
        // check.
        ASSERT_NE(target, nullptr);
        const QPointF local = target->mapFrom(&mainWindow, QPointF(inWindow));
        QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // From the window system, so passed on to the parents while unhandled
        // (sendEvent would mark it as the program's own, which stays put).
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::instance()->notify(target, &event);
        QApplication::processEvents();
    };
    DistinctRows(40);
    auto* bar = Named<QScrollBar>("VScroll1");
    wheelAt(bar, QPoint(4, 20), 1);
    // The distance is measured on the bar itself, which makes the bar the standard the other
    // places are held to, whatever the platform's wheel setting.
    const int notch = bar->value();
    ASSERT_GT(notch, 0);
    struct Case {
        const char* name;
        // A function, so the widget is looked up after the table has been scrolled back to the top
        // and is the one showing that row then.
        std::function<QWidget*()> widget;
        QPoint at;
    };
    const Case cases[] = {
        {"an X field", [this] { return FieldWidget(2, StepField::X); }, QPoint(5, 5)},
        {"a seconds field", [this] { return FieldWidget(3, StepField::Seconds); }, QPoint(5, 5)},
        {"a step number", [this] { return Number(2); }, QPoint(6, 8)},
        {"a button square", [this] { return Picture("Picture1", 2); }, QPoint(4, 4)},
        {"a text-to-type box", [this] { return Picture("Text14", 2); }, QPoint(4, 4)},
        {"between two rows", [this] { return FieldWidget(2, StepField::X); }, QPoint(5, 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the top, so one that did not scroll back cannot affect the next.
        app.Editor().Scroll(0);
        ShowState();
        ASSERT_EQ(bar->value(), 0);
        QWidget* widget = c.widget();
        ASSERT_NE(widget, nullptr);
        wheelAt(widget, c.at, 1);
        EXPECT_EQ(bar->value(), notch);
        EXPECT_EQ(state.layout->scrollValue, -notch);
        // Row 2 may have left the view by now, so the way back starts over row notch + 1, which
        // lies just below the first row in sight.
        wheelAt(FieldWidget(notch + 1, StepField::Y), QPoint(5, 5), -1);  // and back up
        EXPECT_EQ(bar->value(), 0);
    }
}

TEST_F(StepTableGestureTest, TenStepsHaveNoScrollBar) {
    DistinctRows(10);
    EXPECT_FALSE(Named<QScrollBar>("VScroll1")->isVisible());
    // The same window grows from ten rows to eleven, so the bar has to appear when the table
    // changes. One row out of view makes its maximum 1.
    DistinctRows(11);
    auto* bar = Named<QScrollBar>("VScroll1");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 1);
}

}  // namespace
}  // namespace tapwell::test
