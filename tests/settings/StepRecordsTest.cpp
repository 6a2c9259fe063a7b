/*
 * Checks how step tables and the single click job are laid out in the settings file and read back.
 * Each field of a step has its own section, and the row number, counted from 0, is the key in it.
 * LoadStepTable brings back the number fields, while LoadStepChoices takes the button, the typing
 * flag and the text from a snapshot. How many rows a save or load handles follows from the table's
 * count text, so tests set that text along with the rows; the tests at the end pin down how it
 * becomes a number.
 */
#include "settings/StepRecords.h"

#include <gtest/gtest.h>

#include <ostream>

#include "helpers/TempFolder.h"
#include "settings/SettingsKeys.h"

namespace tapwell {
namespace {

using test::TempFolder;

// The defaults describe a left click without typing or text, so a short call also serves as the
// expected row where a load must leave those three fields alone.
Step MakeStep(std::string x, std::string y, std::string min, std::string sec, std::string clicks, std::string loops,
              ClickButton button = ClickButton::Left, bool typing = false, std::string text = "") {
    return Step{std::move(x),     std::move(y), std::move(min), std::move(sec), std::move(clicks),
                std::move(loops), button,       typing,         std::move(text)};
}

StepTable MakeTable(std::vector<Step> rows) {
    StepTable table;
    table.Rows() = std::move(rows);
    // Saving and loading go by the count text, not by the rows held. With the text left at "0", no
    // row would be handled.
    table.SetStepCountText(std::to_string(table.RowCount()));
    return table;
}

class StepRecordsTest : public ::testing::Test {
protected:
    TempFolder folder;
    SettingsStore store{folder / "Settings.ini"};
};

TEST_F(StepRecordsTest, SavesEachRowsKeysInOrderWithTheButtonAndTypingCodes) {
    StepTable table = MakeTable({MakeStep("10", "20", "0", "2", "1", "0"),
                                 MakeStep("30", "40", "1", "", "5", "2", ClickButton::Right, true, "hi")});
    ASSERT_TRUE(SaveStepTable(store, table));
    // An empty field still gets its key, as "1=" under [SEC] shows. The right button and typing
    // are both stored as 1.
    EXPECT_EQ(folder.Read("Settings.ini"),
              "[X]\r\n0=10\r\n1=30\r\n[Y]\r\n0=20\r\n1=40\r\n[MIN]\r\n0=0\r\n1=1\r\n"
              "[SEC]\r\n0=2\r\n1=\r\n[#]\r\n0=1\r\n1=5\r\n[L]\r\n0=0\r\n1=2\r\n"
              "[RLClick]\r\n0=0\r\n1=1\r\n[TextSendEnabled]\r\n0=0\r\n1=1\r\n");
    // The texts to type need this second call; the file compared above has no [TextType] section.
    ASSERT_TRUE(SaveStepTexts(store, table));
    EXPECT_EQ(store.ReadSetting("TextType", "1"), "hi");
}

TEST_F(StepRecordsTest, LoadingRestoresTheNumberFieldsOnly) {
    StepTable saved = MakeTable({MakeStep("1", "2", "3", "4", "", "6", ClickButton::Right, true, "t")});
    ASSERT_TRUE(SaveStepTable(store, saved));
    StepTable loaded = MakeTable({MakeStep("x", "x", "x", "x", "x", "x")});
    LoadStepTable(store, loaded);
    // The saved row was a right click with typing and the text "t". None of that may show up here,
    // only the six number fields.
    EXPECT_EQ(loaded.Row(0), MakeStep("1", "2", "3", "4", "", "6"));  // empty clicks stay empty
}

TEST_F(StepRecordsTest, AMissingKeyEmptiesTheField) {
    // Just one of the six fields has a key. The other five must lose their old "9" rather than
    // keep it.
    folder.Write("Settings.ini", "[X]\r\n0=5\r\n");
    StepTable table = MakeTable({MakeStep("9", "9", "9", "9", "9", "9")});
    LoadStepTable(store, table);
    EXPECT_EQ(table.Row(0), MakeStep("5", "", "", "", "", ""));
}

TEST_F(StepRecordsTest, TheEleventhRowIsStoredUnderKey10) {
    std::vector<Step> rows(11);
    // Rows count from 0, so the eleventh has index 10 and its key is plain "10", without padding.
    rows[10].x = "eleven";
    ASSERT_TRUE(SaveStepTable(store, MakeTable(rows)));
    EXPECT_EQ(store.ReadSetting("X", "10"), "eleven");
}

TEST_F(StepRecordsTest, RowsRemovedFromTheTableKeepTheirStoredValues) {
    std::vector<Step> rows;
    for (int i = 0; i < 5; ++i) rows.push_back(MakeStep(std::to_string(i), "1", "0", "1", "1", "0"));
    StepTable table = MakeTable(rows);
    ASSERT_TRUE(SaveStepTable(store, table));

    // The count text and the rows are set by separate calls and have to be kept equal by the
    // caller.
    table.SetStepCountText("3");
    table.ResizeRows(3);
    table.Row(0).x = "changed";
    // This save covers rows 0 to 2 and must not delete the keys "3" and "4" that the longer table
    // left in the file.
    ASSERT_TRUE(SaveStepTable(store, table));
    EXPECT_EQ(store.ReadSetting("X", "3"), "3");
    EXPECT_EQ(store.ReadSetting("X", "4"), "4");

    table.SetStepCountText("5");
    // Growing from 3 to 5 adds blank rows, so the values checked in row 4 can only come from the
    // file.
    table.ResizeRows(5);
    LoadStepTable(store, table);
    EXPECT_EQ(table.Row(0).x, "changed");
    EXPECT_EQ(table.Row(4), MakeStep("4", "1", "0", "1", "1", "0"));
}

TEST_F(StepRecordsTest, ACountOfZeroHandlesNoRow) {
    // A new table holds row 0 although its count is "0". The save must skip that row, and the load
    // must leave its "5" alone although the file says 7.
    StepTable table;
    table.Row(0).x = "5";
    ASSERT_EQ(table.StepCountText(), "0");
    ASSERT_TRUE(SaveStepTable(store, table));
    EXPECT_EQ(store.ReadSetting("X", "0"), "");
    folder.Write("Settings.ini", "[X]\r\n0=7\r\n");
    LoadStepTable(store, table);
    EXPECT_EQ(table.Row(0).x, "5");
}

TEST_F(StepRecordsTest, StartUpReadsOnlyOneAsRightAndAsTyping) {
    // Besides 0 and 1 the file holds an empty value, the words yes and true, and no key "2" under
    // [TextSendEnabled]. All of these must read as left and as not typing.
    folder.Write("Settings.ini",
                 "[RLClick]\r\n0=0\r\n1=1\r\n2=\r\n3=yes\r\n"
                 "[TextSendEnabled]\r\n0=1\r\n1=0\r\n3=true\r\n[TextType]\r\n0=abc\r\n");
    // Each row starts with the opposite of the fallback values, so Left, false and an empty text
    // prove that the load has overwritten them.
    std::vector<Step> rows(4);
    for (Step& s : rows) {
        s.button = ClickButton::Right;
        s.typing = true;
        s.textToType = "old";
    }
    StepTable table = MakeTable(rows);
    LoadStepChoices(store.Snapshot(), table);
    EXPECT_EQ(table.Row(0).button, ClickButton::Left);
    EXPECT_EQ(table.Row(1).button, ClickButton::Right);
    EXPECT_EQ(table.Row(2).button, ClickButton::Left);
    EXPECT_EQ(table.Row(3).button, ClickButton::Left);
    EXPECT_TRUE(table.Row(0).typing);
    EXPECT_FALSE(table.Row(1).typing);
    EXPECT_FALSE(table.Row(2).typing);
    EXPECT_FALSE(table.Row(3).typing);
    EXPECT_EQ(table.Row(0).textToType, "abc");
    EXPECT_EQ(table.Row(1).textToType, "");
}

TEST_F(StepRecordsTest, TheSingleClickJobRoundTrips) {
    SingleClickJob job{"100", "200", "1", "30", "3"};
    ASSERT_TRUE(SaveSingleClickJob(store, job));
    EXPECT_EQ(folder.Read("Settings.ini"), "[Time]\r\nX=100\r\nY=200\r\nMIN=1\r\nSEC=30\r\n#=3\r\n");
    // Five different letters make a field that is skipped or swapped show up in the comparison.
    SingleClickJob loaded{"a", "b", "c", "d", "e"};
    LoadSingleClickJob(store, loaded);
    EXPECT_EQ(loaded, job);
}

TEST_F(StepRecordsTest, TheOnTopStateIsStoredAsOneOrZero) {
    ASSERT_TRUE(SaveOnTopState(store, true));
    EXPECT_EQ(LoadOnTopState(store), "1");
    ASSERT_TRUE(SaveOnTopState(store, false));
    EXPECT_EQ(LoadOnTopState(store), "0");
}

TEST_F(StepRecordsTest, ALongNoteIsReadBackWhole) {
    std::string note(300, 'n');
    // The section is written through its constant but read back as "notes", so the constant has to
    // match that name, apart from case.
    ASSERT_TRUE(store.WriteSetting(keys::kStepNotesSection, "0", note));
    EXPECT_EQ(store.ReadSetting("notes", "0"), note);
}

struct CountCase {
    const char* text;
    int count;
};

// GoogleTest prints the parameter with this operator; without it, a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const CountCase& c) { return out << '"' << c.text << '"'; }

class StepCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(StepCountTest, OnlyWholeNumbersFromZeroTo32768Count) {
    StepTable table;
    table.SetStepCountText(GetParam().text);
    EXPECT_EQ(table.StepCount(), GetParam().count) << GetParam().text;
}

// Spaces around the number and a zero fraction are accepted. A value out of range or with a real
// fraction gives 0 and is neither clamped nor rounded: "32769" is 0, not 32768, and "5.5" is 0,
// not 5.
INSTANTIATE_TEST_SUITE_P(Texts, StepCountTest,
                         ::testing::Values(CountCase{"0", 0}, CountCase{"5", 5}, CountCase{" 7 ", 7},
                                           CountCase{"5.0", 5}, CountCase{"32768", 32768}, CountCase{"32769", 0},
                                           CountCase{"5.5", 0}, CountCase{"-1", 0}, CountCase{"abc", 0},
                                           CountCase{"", 0}, CountCase{"99999", 0}));

TEST(StepTable, AlwaysKeepsRowZeroAndNewRowsAreDesignRows) {
    StepTable table;
    EXPECT_EQ(table.RowCount(), 1);
    EXPECT_EQ(table.LoopRows(), 0);
    table.Row(0).x = "1";
    // Asking for 0 rows still leaves row 0, with its value untouched.
    table.ResizeRows(0);
    EXPECT_EQ(table.RowCount(), 1);
    EXPECT_EQ(table.Row(0).x, "1");
    table.ResizeRows(3);
    EXPECT_EQ(table.Row(2), Step{});
    EXPECT_EQ(table.Row(2).button, ClickButton::Left);
    EXPECT_FALSE(table.Row(2).typing);
    EXPECT_EQ(RowKey(10), "10");
}

}  // namespace
}  // namespace tapwell
