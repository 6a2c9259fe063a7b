// Where a new data folder takes its first settings file from, and when it does.
#include "settings/SettingsSeed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

namespace fs = std::filesystem;

// Runs a table of inputs through SettingsSeedSources and compares the whole list, order included.
// The two default files close the list in each case. Settings.ini beside the program goes in front
// only in the case where the program folder is read-only, $TAPWELL_HOME is unset and a home folder
// is known.
TEST(SettingsSeedSources, TheFileBesideTheProgramComesFirstOnlyForTheUsersOwnFolder) {
    struct Case {
        const char* name;
        bool writable;
        std::optional<std::string> tapwellHome;
        std::optional<std::string> home;
        bool besideProgramFirst;
    };
    const fs::path program = "/opt/tapwell/bin";
    const std::vector<fs::path> defaults = {program / "DefaultSettings.ini",
                                            fs::path("/opt/tapwell/share/tapwell/DefaultSettings.ini")};
    for (const Case& c : {Case{"portable copy", true, std::nullopt, "/home/ann", false},
                          Case{"read-only copy, user's folder", false, std::nullopt, "/home/ann", true},
                          Case{"read-only copy, $TAPWELL_HOME", false, "/srv/t", "/home/ann", false},
                          Case{"read-only copy, nowhere else", false, std::nullopt, std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        DataFolderInputs inputs;
        inputs.programFolder = program;
        inputs.programFolderWritable = c.writable;
        inputs.tapwellHome = c.tapwellHome;
        inputs.home = c.home;
        std::vector<fs::path> expected = defaults;
        if (c.besideProgramFirst) expected.insert(expected.begin(), program / "Settings.ini");
        EXPECT_EQ(SettingsSeedSources(inputs), expected);
    }
}

// GoogleTest builds a new fixture for each test, so both folders start fresh. The sources lie in
// `program`, and `data` is the folder to be seeded.
class SettingsSeedTest : public ::testing::Test {
protected:
    fs::path Settings() const { return data / "Settings.ini"; }
    SeedResult Seed(const std::vector<fs::path>& sources) {
        // Sources may be up to 1 << 20 = 1,048,576 bytes long; the test with Huge.ini goes one
        // byte past that.
        return SeedSettingsFile(Settings(), sources, std::uintmax_t{1} << 20);
    }
    test::TempFolder data, program;
};

TEST_F(SettingsSeedTest, ANewFolderTakesTheFirstReadableSourceAndIsMarked) {
    program.Write("DefaultSettings.ini", "[FORM]\r\nFirstRun=0\r\n");
    program.Write("Settings.ini", "[StepCount]\r\n#=3\r\n");
    // A folder by the name of a source cannot be read and is passed over.
    fs::create_directories(program / "Folder.ini");
    // The first two sources are passed over, one missing and one a folder. Settings.ini is taken,
    // and DefaultSettings.ini is not used although it could be read.
    const SeedResult result = Seed(
        {program / "Missing.ini", program / "Folder.ini", program / "Settings.ini", program / "DefaultSettings.ini"});
    EXPECT_EQ(result.outcome, SeedOutcome::Seeded);
    EXPECT_EQ(result.source, program / "Settings.ini");
    EXPECT_EQ(data.Read("Settings.ini"), "[StepCount]\r\n#=3\r\n");
    EXPECT_TRUE(fs::exists(data / ".tapwell-data"));
}

TEST_F(SettingsSeedTest, AFileThatIsThereOrWentMissingIsLeftAlone) {
    program.Write("DefaultSettings.ini", "[FORM]\r\nFirstRun=0\r\n");
    const std::vector<fs::path> sources = {program / "DefaultSettings.ini"};

    data.Write("Settings.ini", "[StepCount]\r\n#=2\r\n");
    // A usable source is at hand, yet the existing file wins and keeps its bytes.
    EXPECT_EQ(Seed(sources).outcome, SeedOutcome::HasFile);
    EXPECT_EQ(data.Read("Settings.ini"), "[StepCount]\r\n#=2\r\n");

    // The folder held a file before: a missing one went missing, and stays so.
    fs::remove(Settings());
    // The call takes the path of the settings file, not of the folder, and here that file is
    // already gone.
    MarkDataFolderUsed(Settings());
    EXPECT_EQ(Seed(sources).outcome, SeedOutcome::UsedBefore);
    EXPECT_FALSE(fs::exists(Settings()));
}

TEST_F(SettingsSeedTest, WithoutASourceOrTooLargeOneNothingIsWritten) {
    program.Write("Huge.ini", std::string((1 << 20) + 1, 'x'));
    const SeedResult result = Seed({program / "Missing.ini", program / "Huge.ini"});
    EXPECT_EQ(result.outcome, SeedOutcome::NoSource);
    EXPECT_FALSE(fs::exists(Settings()));
    // A mark left here would do harm: a later start with a usable source would get UsedBefore and
    // the folder would stay without settings.
    EXPECT_FALSE(fs::exists(data / ".tapwell-data"));
}

TEST_F(SettingsSeedTest, AFolderThatCannotBeWrittenSaysWhy) {
    program.Write("DefaultSettings.ini", "[FORM]\r\nFirstRun=0\r\n");
    // The parent folder does not exist, which stops the write for a superuser too, whom permission
    // bits would not hold back.
    const fs::path gone = data / "no such folder" / "Settings.ini";
    const SeedResult result = SeedSettingsFile(gone, {program / "DefaultSettings.ini"}, 1024);
    // The source itself was fine, so the outcome is Failed with the reason of the write, and not
    // NoSource.
    EXPECT_EQ(result.outcome, SeedOutcome::Failed);
    EXPECT_FALSE(result.write.reason.empty());
    EXPECT_FALSE(fs::exists(gone));
}

}  // namespace
}  // namespace tapwell
