// The Single-Click panel's fields and its click-type menu.
#include <gtest/gtest.h>

#include "app/SingleClickEditor.h"
#include "app/WindowCallLog.h"
#include "common/Version.h"

namespace tapwell::test {
namespace {

// Drives the panel's editor against fake dialogs, a fake event loop and a settings file in a
// temporary folder. A field edit is checked in three places: the text handed back for display, the
// job in the shared state, and the dialog log, where a warning would appear. The text to send
// takes a longer path, from the stored setting through an input box into both the state and the
// file. The hint test at the end calls a static function and needs no fixture.
class SingleClickEditorTest : public WindowLogFixture {
protected:
    // The base fixture is built before this member, so app already exists when the reference is
    // bound.
    SingleClickEditor& editor = app.SingleEditor();
    // The log line for one warning box. It ends in "(unscripted)" because these tests queue no
    // answer for it.
    std::string OnlyNumbers() const {
        return "message \"" + AppCaption() + "\" Ok Exclamation: Only numbers! -> Ok (unscripted)";
    }
};

struct FieldCase {
    JobField field;
    const char* typed;
    // Expected twice: as the text returned to the field and as the text stored in the job.
    const char* shown;
    bool warned;
};

// Stable test names: the field and the text typed.
void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << "field " << static_cast<int>(c.field) << " typed \"" << c.typed << "\"";
}

class SingleClickFieldTest : public SingleClickEditorTest, public ::testing::WithParamInterface<FieldCase> {};

// Each case gets a fresh fixture, so the dialog log holds only what this one change caused.
TEST_P(SingleClickFieldTest, EveryChangeIsStoredCheckedAndSecondsHeldToAMinute) {
    const FieldCase c = GetParam();
    EXPECT_EQ(editor.FieldChanged(c.field, c.typed), c.shown);
    const SingleClickJob& job = state.single->job;
    const std::string stored = c.field == JobField::X         ? job.x
                               : c.field == JobField::Y       ? job.y
                               : c.field == JobField::Minutes ? job.minutes
                               : c.field == JobField::Seconds ? job.seconds
                                                              : job.clicks;
    EXPECT_EQ(stored, c.shown);
    EXPECT_EQ(dialogs.Log(), c.warned ? std::vector<std::string>{OnlyNumbers()} : std::vector<std::string>{});
}

// Seconds are capped at 60 but have no lower limit: 60.5 and even 1e999 become 60, while -300
// stays. Text that is no number, such as "7s", is kept as typed and warned about; an empty field
// is kept without a warning.
INSTANTIATE_TEST_SUITE_P(
    Fields, SingleClickFieldTest,
    ::testing::Values(FieldCase{JobField::X, "5a", "5a", true},  // the letter stays
                      FieldCase{JobField::Y, "abc", "abc", true}, FieldCase{JobField::Clicks, "1x", "1x", true},
                      FieldCase{JobField::X, "", "", false}, FieldCase{JobField::X, "-12", "-12", false},
                      FieldCase{JobField::Seconds, "75", "60", false}, FieldCase{JobField::Seconds, "59", "59", false},
                      FieldCase{JobField::Seconds, "60", "60", false},
                      FieldCase{JobField::Seconds, "60.5", "60", false},
                      FieldCase{JobField::Seconds, "1e999", "60", false},
                      FieldCase{JobField::Seconds, "-300", "-300", false},
                      FieldCase{JobField::Seconds, "7s", "7s", true},
                      FieldCase{JobField::Minutes, "75", "75", false},  // no limit on minutes
                      FieldCase{JobField::Clicks, "500", "500", false}));

// Each change is judged by its whole new text: "a" and "ab" each warn, "1" does not, so three
// changes give two boxes.
TEST_F(SingleClickEditorTest, TheWarningRepeatsOnEveryFurtherChange) {
    editor.FieldChanged(JobField::X, "a");
    editor.FieldChanged(JobField::X, "ab");
    editor.FieldChanged(JobField::X, "1");
    EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{OnlyNumbers(), OnlyNumbers()}));
    EXPECT_EQ(state.single->job.x, "1");
}

TEST_F(SingleClickEditorTest, EnteringAFieldTakesAwayOnlyItsOwnEmptyMark) {
    state.single.Edit().emptyMarks = {true, true, true, true};
    editor.FieldGotFocus(JobField::Y);
    EXPECT_EQ(state.single->emptyMarks, (std::array<bool, 4>{true, false, true, true}));
    // Clicks has no mark among the four, so entering it must leave the array unchanged.
    editor.FieldGotFocus(JobField::Clicks);
    EXPECT_EQ(state.single->emptyMarks, (std::array<bool, 4>{true, false, true, true}));
    editor.FieldGotFocus(JobField::Seconds);
    editor.FieldGotFocus(JobField::X);
    EXPECT_EQ(state.single->emptyMarks, (std::array<bool, 4>{false, false, true, false}));
    // The edit that set the marks and the four focus calls all come before this pump, so they
    // share a single notice.
    loop.Pump();
    EXPECT_EQ(log.Count(StateChange::Single), 1);  // one turn of the loop: told once
}

// Right is chosen first and then left, so each click is seen to switch the other off.
TEST_F(SingleClickEditorTest, LeftAndRightClickAreExclusive) {
    editor.RightClick_Click();
    EXPECT_TRUE(state.single->rightClick);
    EXPECT_FALSE(state.single->leftClick);
    editor.LeftClick_Click();
    EXPECT_TRUE(state.single->leftClick);
    EXPECT_FALSE(state.single->rightClick);
}

TEST_F(SingleClickEditorTest, SendTextAsksWithTheStoredTextAndStoresTheAnswerAtOnce) {
    // Seeds the file so that the first box's default text can be traced to it.
    app.Settings().WriteSetting("TextTC", "StrTC", "stored before");
    dialogs.QueueInput(std::string("hello"));
    editor.SendText_Click();
    EXPECT_TRUE(state.single->sendText);
    EXPECT_EQ(state.single->sendTextValue, "hello");
    EXPECT_EQ(app.Settings().ReadSetting("TextTC", "StrTC"), "hello");

    // Cancel empties the stored text and unchecks the item.
    dialogs.QueueInput(std::nullopt);
    editor.SendText_Click();
    EXPECT_FALSE(state.single->sendText);
    EXPECT_EQ(state.single->sendTextValue, "");
    // The optional tells an empty value from a missing key: cancelling keeps the key and blanks
    // its value.
    EXPECT_EQ(app.Settings().Snapshot().Get("TextTC", "StrTC"), std::optional<std::string>(""));
    EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{
                                 "input \"" + AppCaption() + "\" default \"stored before\": Text to send: -> \"hello\"",
                                 "input \"" + AppCaption() + "\" default \"hello\": Text to send: -> cancel"}));
}

// A "\r\n" pair counts as one break, so two breaks give two {ENTER}, not three.
TEST_F(SingleClickEditorTest, APastedLineBreakInTheTextToSendIsStoredAsEnter) {
    dialogs.QueueInput(std::string("user\r\npassword\n"));
    editor.SendText_Click();
    EXPECT_EQ(state.single->sendTextValue, "user{ENTER}password{ENTER}");
    EXPECT_TRUE(state.single->sendText);
    EXPECT_EQ(app.Settings().ReadSetting("TextTC", "StrTC"), "user{ENTER}password{ENTER}");
    EXPECT_EQ(dialogs.Requests().size(), 1u);  // no failure box
}

TEST_F(SingleClickEditorTest, APastedLineBreakInAFieldBecomesASpace) {
    EXPECT_EQ(editor.FieldChanged(JobField::X, "300\r\n"), "300 ");
    EXPECT_EQ(state.single->job.x, "300 ");
    // The break after 75 does not stop it being read as a number, so the cap still applies.
    EXPECT_EQ(editor.FieldChanged(JobField::Seconds, "75\n"), "60");
    EXPECT_TRUE(dialogs.Log().empty());  // numbers, so no warning
}

TEST_F(SingleClickEditorTest, SendTextReadsTheFileNotTheLastAnswer) {
    state.single.Edit().sendTextValue = "in memory";
    dialogs.QueueInput(std::string("x"));
    editor.SendText_Click();
    // Nothing was stored in the file, so the default is empty despite the value in memory.
    EXPECT_EQ(dialogs.Requests()[0].defaultText, "");
}

TEST_F(SingleClickEditorTest, AFailedWriteOfTheTextIsReported) {
    // A directory occupying the settings file's name makes the write fail.
    std::filesystem::create_directory(folder / "Settings.ini");
    dialogs.QueueInput(std::string("hello"));
    editor.SendText_Click();
    // Must be an ASSERT, since the lines below index the second request: the input box comes
    // first, the failure message after it.
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[1].kind, DialogRequest::Kind::Message);
    EXPECT_NE(dialogs.Requests()[1].text.find("Settings.ini"), std::string::npos);
}

TEST(SingleClickHintTest, PositionsShowTheirTextTheOthersAWord) {
    EXPECT_EQ(SingleClickEditor::FieldHint(JobField::X, "100"), "X= 100");
    EXPECT_EQ(SingleClickEditor::FieldHint(JobField::Y, "20"), "Y= 20");
    // Minutes, seconds and clicks ignore the text passed in, so "3" does not appear in their
    // hints.
    EXPECT_EQ(SingleClickEditor::FieldHint(JobField::Minutes, "3"), "MINS");
    EXPECT_EQ(SingleClickEditor::FieldHint(JobField::Seconds, "3"), "SECS");
    EXPECT_EQ(SingleClickEditor::FieldHint(JobField::Clicks, "3"), "CLICKS");
}

}  // namespace
}  // namespace tapwell::test
