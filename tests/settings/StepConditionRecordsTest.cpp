// A step's screen condition in the settings file: new sections only, written
// for the rows that wait for something, read back as stored.
#include <gtest/gtest.h>

#include "helpers/TempFolder.h"
#include "settings/ProfileFile.h"
#include "settings/StepRecords.h"

namespace tapwell {
namespace {

StepTable TableOf(int rows) {
    StepTable table;
    table.ResizeRows(rows);
    table.SetStepCountText(std::to_string(rows));
    for (int i = 0; i < rows; ++i) {
        table.Row(i).x = std::to_string(10 * i);
        table.Row(i).y = "5";
        table.Row(i).seconds = "1";
        table.Row(i).clicks = "1";
    }
    return table;
}

StepCondition EveryField() {
    return {"picture", "1",  "2", "255", "8",  "ok button.png", "10", "20", "300", "400",
            "87.5",    "-3", "4", "own", "12", "stop",          "25"};
}

TEST(StepConditionRecordsTest, AFileWithoutConditionsGainsNoKeysAndLoadsNone) {
    const std::string before =
        "[X]\r\n0=0\r\n1=10\r\n[Y]\r\n0=5\r\n1=5\r\n[MIN]\r\n0=\r\n1=\r\n[SEC]\r\n0=1\r\n1=1\r\n"
        "[#]\r\n0=1\r\n1=1\r\n[L]\r\n0=\r\n1=\r\n[RLClick]\r\n0=0\r\n1=0\r\n[TextSendEnabled]\r\n0=0\r\n1=0\r\n";
    ProfileFile file = ProfileFile::FromBytes(before);
    StepTable table = TableOf(2);
    table.Row(0).wait = EveryField();  // what the file does not hold is cleared
    LoadStepChoices(file, table);
    EXPECT_TRUE(table.Row(0).wait.Empty());
    EXPECT_EQ(table.Row(0).wait, StepCondition{});
    SaveStepTable(file, table);
    EXPECT_EQ(file.ToBytes(), before);
}

TEST(StepConditionRecordsTest, EveryFieldRoundTripsAndRowsWithoutStayWithout) {
    StepTable table = TableOf(4);
    table.Row(1).wait = EveryField();
    table.Row(3).wait = {"notcolour", "", "", "65280", "", "", "", "", "", "", "", "", "", "", "", "go on", ""};
    ProfileFile file;
    SaveStepTable(file, table);
    EXPECT_EQ(file.Read("WaitFor", "1"), "picture");
    EXPECT_EQ(file.Read("WaitOnTimeout", "3"), "go on");
    EXPECT_FALSE(file.Get("WaitFor", "0"));
    EXPECT_FALSE(file.Get("WaitFor", "2"));
    EXPECT_FALSE(file.Get("WaitPicture", "3"));  // empty fields of a row are not written

    StepTable again = TableOf(4);
    LoadStepChoices(ProfileFile::FromBytes(file.ToBytes()), again);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(again.Row(i).wait, table.Row(i).wait) << i;
}

TEST(StepConditionRecordsTest, DamagedValuesAreKeptAsStoredAndACleanedConditionIsWrittenEmpty) {
    ProfileFile file = ProfileFile::FromBytes(
        "[waitfor]\r\n0=colour\r\n1=picture\r\n[WAITTOLERANCE]\r\n0=lots\r\n[WaitColour]\r\n0=red\r\n"
        "[WaitPicture]\r\n1=a.png\r\n");
    StepTable table = TableOf(2);
    LoadStepChoices(file, table);
    EXPECT_EQ(table.Row(0).wait.kind, "colour");
    EXPECT_EQ(table.Row(0).wait.tolerance, "lots");
    EXPECT_EQ(table.Row(0).wait.colour, "red");
    EXPECT_EQ(table.Row(1).wait.picture, "a.png");
    // Saved again, nothing is lost; row 1's condition removed is written empty.
    table.Row(1).wait = {};
    SaveStepTable(file, table);
    EXPECT_EQ(file.Read("WaitTolerance", "0"), "lots");
    EXPECT_EQ(file.Read("WaitColour", "0"), "red");
    EXPECT_EQ(file.Get("WaitFor", "1"), "");
    EXPECT_EQ(file.Get("WaitPicture", "1"), "");
    StepTable back = TableOf(2);
    LoadStepChoices(file, back);
    EXPECT_TRUE(back.Row(1).wait.Empty());
    EXPECT_EQ(back.Row(0).wait, table.Row(0).wait);
}

TEST(StepConditionRecordsTest, TheStoreRoundTripsThroughTheDisk) {
    test::TempFolder folder;
    SettingsStore store(folder / "Settings.ini");
    StepTable table = TableOf(3);
    table.Row(2).wait = EveryField();
    ASSERT_TRUE(SaveStepTable(store, table));
    StepTable back = TableOf(3);
    LoadStepChoices(store.Snapshot(), back);
    EXPECT_EQ(back.Row(2).wait, EveryField());
    EXPECT_TRUE(back.Row(0).wait.Empty());
}

// One row's condition written as its editor changes it: the fields it has,
// no keys for the empty ones, other rows untouched; cleared, the row keeps
// none of its keys, and a file whose rows all cleared is as it was.
TEST(StepConditionRecordsTest, OneRowsConditionIsWrittenAloneAndClearedWithoutATrace) {
    const std::string before = "[X]\r\n0=0\r\n1=10\r\n[WaitFor]\r\n0=picture\r\n[WaitPicture]\r\n0=a.png\r\n";
    ProfileFile file = ProfileFile::FromBytes(before);
    StepCondition colour;
    colour.kind = "colour";
    colour.x = "12";
    colour.y = "34";
    colour.colour = "255";
    SaveStepCondition(file, 1, colour);
    StepTable table = TableOf(2);
    LoadStepChoices(file, table);
    EXPECT_EQ(table.Row(1).wait, colour);
    EXPECT_EQ(table.Row(0).wait.picture, "a.png");
    EXPECT_FALSE(file.Get("WaitPicture", "1"));
    EXPECT_FALSE(file.Get("WaitTimeout", "1"));
    EXPECT_FALSE(file.HasSection("WaitTimeout"));

    // Every field, then fewer: the fields dropped lose their keys.
    SaveStepCondition(file, 1, EveryField());
    EXPECT_EQ(file.Read("WaitRate", "1"), "25");
    SaveStepCondition(file, 1, colour);
    EXPECT_FALSE(file.Get("WaitRate", "1"));
    EXPECT_FALSE(file.Get("WaitPicture", "1"));
    LoadStepChoices(ProfileFile::FromBytes(file.ToBytes()), table);
    EXPECT_EQ(table.Row(1).wait, colour);

    SaveStepCondition(file, 1, {});
    EXPECT_EQ(file.ToBytes(), before);
    SaveStepCondition(file, 0, {});
    EXPECT_EQ(file.ToBytes(), "[X]\r\n0=0\r\n1=10\r\n");
    // A save of the whole table afterwards adds nothing back.
    table.Row(0).wait = {};
    table.Row(1).wait = {};
    SaveStepTable(file, table);
    EXPECT_EQ(file.ToBytes().find("Wait"), std::string::npos);
}

// A value the file cannot hold is left out and named; the rest is written.
TEST(StepConditionRecordsTest, AConditionValueTheFileCannotHoldIsNamed) {
    test::TempFolder folder;
    SettingsStore store(folder / "Settings.ini");
    StepCondition picture;
    picture.kind = "picture";
    picture.picture = "two\nlines.png";
    const WriteResult result = SaveStepCondition(store, 2, picture);
    EXPECT_TRUE(result);
    EXPECT_EQ(result.skipped, std::vector<std::string>{"step 3, wait picture"});
    EXPECT_EQ(store.ReadSetting("WaitFor", "2"), "picture");
}

TEST(StepConditionRecordsTest, TheSingleClickJobKeepsItsConditionInSectionTime) {
    ProfileFile file;
    SingleClickJob job{"1", "2", "0", "5", "1"};
    SaveSingleClickJob(file, job);
    const std::string without = file.ToBytes();
    EXPECT_EQ(without.find("Wait"), std::string::npos);
    job.wait = EveryField();
    SaveSingleClickJob(file, job);
    EXPECT_EQ(file.Read("Time", "WaitFor"), "picture");
    EXPECT_EQ(file.Read("Time", "WaitRate"), "25");
    SingleClickJob back;
    LoadSingleClickJob(ProfileFile::FromBytes(file.ToBytes()), back);
    EXPECT_EQ(back, job);
    // Removed, it is written empty and reads back as none.
    job.wait = {};
    SaveSingleClickJob(file, job);
    LoadSingleClickJob(file, back);
    EXPECT_TRUE(back.wait.Empty());
    EXPECT_EQ(back, job);
}

}  // namespace
}  // namespace tapwell
