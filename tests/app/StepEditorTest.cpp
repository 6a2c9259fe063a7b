// The step table's editing gestures: validation, fill-down, the capture row,
// the button squares, text to type, notes, scrolling and the mode switch.
#include <gtest/gtest.h>

#include "app/StepCount.h"
#include "app/StepEditor.h"
#include "app/Lifecycle.h"
#include "app/WindowCallLog.h"
#include "settings/ProfileFile.h"

namespace tapwell::test {
namespace {

constexpr StepField kAllFields[] = {StepField::X,       StepField::Y,      StepField::Minutes,
                                    StepField::Seconds, StepField::Clicks, StepField::Loops};

// Each row holds a value of its own, so Column() shows which row a value was copied from; an
// untouched column reads "10 20 30 40 50". `editor` is the application's own editor, so a gesture
// made through it shows up in the `state` that the tests read.
class StepEditorTest : public WindowLogFixture {
protected:
    StepEditorTest() {
        // Five rows; every field of row i reads "<i+1>0".
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < 5; ++i) {
            const std::string v = std::to_string(i + 1) + "0";
            rows.push_back({v, v, v, v, v, v});
        }
        SetSteps(rows);
    }
    StepEditor& editor = app.Editor();

    std::string Column(StepField field) {
        std::string all;
        for (const Step& s : state.table->Rows()) all += (all.empty() ? "" : " ") + FieldText(s, field);
        return all;
    }
    // Double-click = its first press, then the double-click event.
    void DoubleClick(int row, StepField field) {
        editor.FieldButtonDown(row, field);
        editor.FieldDoubleClick(row, field);
    }
};

TEST_F(StepEditorTest, LeavingAFieldRefusesTextThatIsNoNumberAndEmptiesIt) {
    struct Case {
        const char* text;
        bool refused;
    };
    for (StepField field : kAllFields) {
        // The check asks whether the text is a number, not whether the number makes sense for the
        // field: "-5" and "1.5e2" pass, and so do an empty field and " 7 " with its blanks. A
        // decimal comma is refused.
        for (const Case& c : {Case{"12a", true}, Case{"x", true}, Case{"1,5", true}, Case{"-5", false}, Case{"", false},
                              Case{" 7 ", false}, Case{"1.5e2", false}}) {
            SCOPED_TRACE(std::string(c.text) + " in field " + std::to_string(static_cast<int>(field)));
            dialogs.ClearLog();
            editor.FieldEdited(2, field, c.text);
            // Typing is stored as it comes, even "12a"; the check waits until the field is left.
            EXPECT_EQ(FieldText(state.table->Row(2), field), c.text);
            // Returns true when the text was refused, after showing the message and emptying the
            // field.
            EXPECT_EQ(editor.FieldLostFocus(2, field), c.refused);
            if (c.refused) {
                EXPECT_EQ(
                    dialogs.Log(),
                    (std::vector<std::string>{
                        "message \"Tapwell\" Ok Critical: Non-numeric character in the field. -> Ok (unscripted)"}));
                EXPECT_EQ(FieldText(state.table->Row(2), field), "");
            } else {
                EXPECT_TRUE(dialogs.Log().empty());
                EXPECT_EQ(FieldText(state.table->Row(2), field), c.text);
            }
        }
    }
}

TEST_F(StepEditorTest, ThreeGesturesOnOneFieldCopyItDownTheWholeColumn) {
    // The odd value sits in the middle row, so the result shows that the fill runs from the
    // pressed row upwards as well as downwards.
    state.table.Edit().Row(2).seconds = "7";
    DoubleClick(2, StepField::Seconds);
    DoubleClick(2, StepField::Seconds);
    EXPECT_EQ(Column(StepField::Seconds), "10 20 7 40 50");  // not yet
    // Two double-clicks only bring the count to 2; it is the next press that copies.
    editor.FieldButtonDown(2, StepField::Seconds);
    EXPECT_EQ(Column(StepField::Seconds), "7 7 7 7 7");
    EXPECT_EQ(Column(StepField::Minutes), "10 20 30 40 50");
    EXPECT_EQ(state.editor.fillDownCount, 0);
    EXPECT_EQ(state.capture->captureRow, 2);
    // The count starts over: one more press copies nothing.
    state.table.Edit().Row(2).seconds = "8";
    editor.FieldButtonDown(2, StepField::Seconds);
    EXPECT_EQ(Column(StepField::Seconds), "7 7 8 7 7");
}

TEST_F(StepEditorTest, FillDownOnlyCountsGesturesOnOneRowWithoutLeavingTheField) {
    // A double-click on row 2 and one on row 3 do not fill.
    DoubleClick(1, StepField::Clicks);
    // Two double-clicks and a press are enough on a single row. Here they are split over two rows,
    // so what row 1 collected must not count for row 2.
    DoubleClick(2, StepField::Clicks);
    editor.FieldButtonDown(2, StepField::Clicks);
    EXPECT_EQ(Column(StepField::Clicks), "10 20 30 40 50");
    // Leaving the field between the gestures does not fill either.
    DoubleClick(3, StepField::Loops);
    // Losing the focus clears the count, so the double-click and press that follow are one gesture
    // short of a fill.
    editor.FieldLostFocus(3, StepField::Loops);
    DoubleClick(3, StepField::Loops);
    editor.FieldButtonDown(3, StepField::Loops);
    EXPECT_EQ(Column(StepField::Loops), "10 20 30 40 50");
    // One counter serves the four columns: gestures on two columns of one row fill the third.
    DoubleClick(4, StepField::Minutes);
    DoubleClick(4, StepField::Seconds);
    // The column filled is that of the last press, and the value is that of the pressed row, here
    // "50".
    editor.FieldButtonDown(4, StepField::Clicks);
    EXPECT_EQ(Column(StepField::Clicks), "50 50 50 50 50");
}

TEST_F(StepEditorTest, PositionFieldsNeitherFillDownNorMoveTheCaptureRow) {
    state.capture.Edit().captureRow = 1;
    DoubleClick(3, StepField::X);
    DoubleClick(3, StepField::X);
    // The same gestures that fill the seconds column. On a position field they copy nothing; a
    // fill would give every step the same x.
    editor.FieldButtonDown(3, StepField::X);
    EXPECT_EQ(Column(StepField::X), "10 20 30 40 50");
    EXPECT_EQ(state.capture->captureRow, 1);
    // Leaving X keeps a count that the interval fields built up.
    DoubleClick(3, StepField::Minutes);
    DoubleClick(3, StepField::Minutes);
    // Unlike leaving one of the counting fields, which starts the count over.
    editor.FieldLostFocus(3, StepField::X);
    EXPECT_EQ(state.editor.fillDownCount, 2);
}

TEST_F(StepEditorTest, PressingTheClicksFieldMakesTheRowTheCaptureRowAndAClickHighlightsItsNumber) {
    editor.FieldButtonDown(3, StepField::Clicks);
    EXPECT_EQ(state.capture->captureRow, 3);
    // Row 0 is coloured beforehand to show that a click also turns the other numbers back to
    // white, so that one number at most is highlighted.
    state.PaintNumber(0, kGreen);
    editor.FieldClick(4, StepField::X);
    EXPECT_EQ(log.Colours(), "WWWWR");
    editor.FieldClick(1, StepField::Seconds);
    EXPECT_EQ(log.Colours(), "WRWWW");
    // FieldClick only moves the highlight; the capture row is still the one set by the press on
    // row 3.
    EXPECT_EQ(state.capture->captureRow, 3);
}

TEST_F(StepEditorTest, TheButtonSquaresChooseForOneRowOrEveryRow) {
    editor.ButtonClick(2, ClickButton::Right);
    EXPECT_EQ(state.table->Row(2).button, ClickButton::Right);
    EXPECT_EQ(state.table->Row(1).button, ClickButton::Left);
    // A double click first delivers its click.
    editor.ButtonClick(4, ClickButton::Right);
    editor.ButtonDoubleClick(ClickButton::Right);
    for (const Step& s : state.table->Rows()) EXPECT_EQ(s.button, ClickButton::Right);
    // This gesture takes no row, because it sets the whole table whichever square was hit.
    editor.ButtonDoubleClick(ClickButton::Left);
    for (const Step& s : state.table->Rows()) EXPECT_EQ(s.button, ClickButton::Left);
}

TEST_F(StepEditorTest, TextToTypeSwitchesTypingOnWithOneClickAndOffKeepingTheText) {
    dialogs.QueueInput(std::string("hello"));
    editor.TextToTypeClick(1);
    // A live reference into the table: the checks in the loop below read through it what later
    // edits and clicks have changed.
    const Step& row = state.table->Row(1);
    EXPECT_TRUE(row.typing);
    EXPECT_EQ(row.textToType, "hello");
    // Switching typing on also brings the clicks down from "20" to "1".
    EXPECT_EQ(row.clicks, "1");
    // An empty answer and a cancelled dialog have the same effect. Typing and clicks are set again
    // before each, so that both start from a typing row, and the "3" shows that switching off
    // leaves the clicks alone.
    for (std::optional<std::string> off : {std::optional<std::string>(""), std::optional<std::string>()}) {
        state.table.Edit().Row(1).typing = true;
        state.table.Edit().Row(1).clicks = "3";
        dialogs.QueueInput(off);
        editor.TextToTypeClick(1);
        EXPECT_FALSE(row.typing);
        EXPECT_EQ(row.textToType, "hello");
        EXPECT_EQ(row.clicks, "3");
    }
    EXPECT_EQ(dialogs.Log()[0], "input \"Text To Type\" default \"\": What to type: -> \"hello\"");
    // The row's earlier text is offered as the default, even after typing was switched off.
    EXPECT_EQ(dialogs.Log()[1], "input \"Text To Type\" default \"hello\": What to type: -> \"\"");
    EXPECT_EQ(state.table->Row(0).typing, false);
}

TEST_F(StepEditorTest, APastedLineBreakIsStoredAsEnterAndTheTableStillSaves) {
    // Both kinds of line break, "\n" and "\r\n", become a single {ENTER}. The settings file keeps
    // a value on one line, so a raw break could not be stored there.
    dialogs.QueueInput(std::string("line one\nline two"));
    editor.TextToTypeClick(1);
    dialogs.QueueInput(std::string("a\r\nb"));
    editor.TextToTypeClick(2);
    EXPECT_EQ(state.table->Row(1).textToType, "line one{ENTER}line two");
    EXPECT_EQ(state.table->Row(2).textToType, "a{ENTER}b");
    EXPECT_TRUE(state.table->Row(1).typing);
    app.Life().FormUnload();
    EXPECT_EQ(dialogs.Requests().size(), 2u);  // the two inputs, no failure
    const ProfileFile file = app.Settings().Snapshot();
    EXPECT_EQ(file.Read("TextType", "1"), "line one{ENTER}line two");
    EXPECT_EQ(file.Read("TextType", "2"), "a{ENTER}b");
    // The last row is checked as well, to show that saving went on past the rows with the pasted
    // text.
    EXPECT_EQ(file.Read("X", "4"), "50");
}

TEST_F(StepEditorTest, APastedLineBreakInANoteOrANumberBecomesASpace) {
    // Pressing a row's number chooses the row that AddNote_Click() will ask about, so it has to
    // come first.
    editor.NumberButtonDown(3, false);
    dialogs.QueueInput(std::string("first\r\nsecond"));
    editor.AddNote_Click();
    EXPECT_EQ(editor.NoteFor(3), "first second");
    EXPECT_EQ(app.Settings().ReadSetting("Notes", "3"), "first second");
    EXPECT_EQ(dialogs.Requests().size(), 1u);  // stored: no failure box

    log.changes.clear();
    // A number field has no use for {ENTER}, so the break turns into a blank, which the number
    // check allows.
    editor.FieldEdited(2, StepField::X, "120\n");
    EXPECT_EQ(state.table->Row(2).x, "120 ");
    loop.Pump();
    EXPECT_EQ(log.Count(StateChange::Table), 1);           // the field is drawn again without the break
    EXPECT_FALSE(editor.FieldLostFocus(2, StepField::X));  // "120 " is a number
}

TEST_F(StepEditorTest, NotesAreAskedForByRowStoredAtOnceAndKeptOnCancel) {
    // The press does two things: it returns the menu to show, and for the left button it remembers
    // the row, as text, for AddNote_Click().
    EXPECT_EQ(editor.NumberButtonDown(2, false), NumberMenu::Note);
    EXPECT_EQ(state.editor.noteRow, "2");
    dialogs.QueueInput(std::string("check the login"));
    editor.AddNote_Click();
    EXPECT_EQ(editor.NoteFor(2), "check the login");
    EXPECT_EQ(app.Settings().ReadSetting("Notes", "2"), "check the login");
    EXPECT_EQ(editor.NoteFor(1), "");

    // The right button shows the main menu and leaves the note row alone.
    EXPECT_EQ(editor.NumberButtonDown(4, true), NumberMenu::Main);
    EXPECT_EQ(state.editor.noteRow, "2");

    dialogs.QueueInput(std::nullopt);
    editor.AddNote_Click();
    EXPECT_EQ(editor.NoteFor(2), "check the login");
    EXPECT_EQ(app.Settings().ReadSetting("Notes", "2"), "check the login");

    dialogs.QueueInput(std::string(""));
    editor.AddNote_Click();
    EXPECT_EQ(editor.NoteFor(2), "");
    // Get() tells a stored empty value from a missing key: clearing a note writes an empty entry
    // and does not remove the key.
    EXPECT_EQ(app.Settings().Snapshot().Get("Notes", "2"), std::optional<std::string>(""));
    EXPECT_EQ(dialogs.Log(),
              (std::vector<std::string>{
                  "input \"Note for the step\" default \"\": Please enter a note: -> \"check the login\"",
                  "input \"Note for the step\" default \"check the login\": Please enter a note: -> cancel",
                  "input \"Note for the step\" default \"check the login\": Please enter a note: -> \"\""}));
}

TEST_F(StepEditorTest, ANoteThatCannotBeStoredIsReported) {
    std::filesystem::create_directory(folder / "Settings.ini");  // unreadable as a file
    editor.NumberButtonDown(0, false);
    dialogs.QueueInput(std::string("note"));
    editor.AddNote_Click();
    // Request 0 is the input for the note, request 1 the failure box, whose text must name the
    // file.
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[1].icon, MessageIcon::Exclamation);
    EXPECT_NE(dialogs.Requests()[1].text.find("Settings.ini"), std::string::npos);
}

TEST_F(StepEditorTest, ScrollingStaysBetweenZeroAndTheMaximum) {
    dialogs.QueueInput(std::string("20"));
    app.Steps().SetSteps_Click();
    ASSERT_EQ(state.layout->scrollMax, -10);
    log.changes.clear();
    // Scroll values run from 0 down to scrollMax, so -11 lies past the end and 2 before the start;
    // each is brought back to the nearer limit.
    for (const auto& [asked, kept] : {std::pair{-3, -3}, std::pair{-10, -10}, std::pair{-11, -10}, std::pair{2, 0}}) {
        editor.Scroll(asked);
        loop.Pump();
        EXPECT_EQ(state.layout->scrollValue, kept);
    }
    // Past the end the value stays where it was: nothing to draw again.
    EXPECT_EQ(log.Count(StateChange::Layout), 3);
}

TEST_F(StepEditorTest, TheModeSwitchFlipsThePanelsAndItsCaption) {
    EXPECT_FALSE(state.layout->singleMode);
    // The caption names the mode a click would switch to, not the one that is on.
    EXPECT_EQ(editor.ModeCaption(), "Enable Single Click Feature");
    editor.OneOrMulti_Click();
    // The loop is pumped after each switch so that the two layout changes reach the log
    // separately.
    loop.Pump();
    EXPECT_TRUE(state.layout->singleMode);
    EXPECT_EQ(editor.ModeCaption(), "Enable Multi-Click Feature");
    editor.OneOrMulti_Click();
    loop.Pump();
    EXPECT_FALSE(state.layout->singleMode);
    EXPECT_EQ(log.Count(StateChange::Layout), 2);
}

TEST(StepEditorHintTest, EachFieldHasItsPrefix) {
    // Only X and Y have a blank after the equals sign; an empty field shows the bare prefix.
    EXPECT_EQ(StepEditor::FieldHint(StepField::X, "12"), "X= 12");
    EXPECT_EQ(StepEditor::FieldHint(StepField::Y, "7"), "Y= 7");
    EXPECT_EQ(StepEditor::FieldHint(StepField::Minutes, "1"), "MINS=1");
    EXPECT_EQ(StepEditor::FieldHint(StepField::Seconds, "30"), "SECS=30");
    EXPECT_EQ(StepEditor::FieldHint(StepField::Clicks, "2"), "CLICKS=2");
    EXPECT_EQ(StepEditor::FieldHint(StepField::Loops, ""), "STEP L=");
}

}  // namespace
}  // namespace tapwell::test

namespace tapwell::test {
namespace {

// A row out of sight is scrolled to fifth from the top (the end of the
// table stops it); one in sight, or a table that does not scroll, stays.
TEST_F(StepEditorTest, AFieldFocusedOutOfSightScrollsItsRowIntoView) {
    const double view = layout::kViewHeight;
    app.Editor().ScrollToShow(20, view);
    EXPECT_EQ(state.layout->scrollValue, 0) << "one row: no scrolling";
    dialogs.QueueInput(std::string("40"));
    app.Steps().SetSteps_Click();
    ASSERT_TRUE(state.layout->scrollVisible);
    struct Case {
        int row;
        int from;  // the scroll value before
        int to;
    };
    for (const Case& c : {Case{2, 0, 0}, Case{20, 0, -16}, Case{18, -16, -16}, Case{0, -16, 0},
                          Case{39, 0, state.layout->scrollMax}, Case{5, -3, -3}}) {
        SCOPED_TRACE(c.row);
        app.Editor().Scroll(c.from);
        app.Editor().ScrollToShow(c.row, view);
        EXPECT_EQ(state.layout->scrollValue, c.to);
    }
}

}  // namespace
}  // namespace tapwell::test
