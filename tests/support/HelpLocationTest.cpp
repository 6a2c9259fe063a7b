/*
 * Checks how a help file is chosen from the program's folder, the platform and the PATH, using
 * small files in a temporary folder tree. Tests place help files and viewers with Touch, then let
 * Choose run the selection against that tree. A viewer on the PATH, or the Windows flag, turns the
 * choice to the .chm file; otherwise the HTML index is taken.
 */
#include "support/HelpLocation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

namespace fs = std::filesystem;

class HelpLocationTest : public ::testing::Test {
protected:
    // A program in <prefix>/bin and a folder of programs for the PATH.
    HelpLocationTest() {
        // The body runs after all members are initialised, so the paths declared further down are
        // already set.
        fs::create_directories(bin);
        fs::create_directories(tools);
    }

    // Parent folders come first because a file stream does not create them. The permissions
    // replace whatever the umask gave, so only the flag decides whether the file is executable.
    void Touch(const fs::path& file, bool executable = false) const {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
        fs::permissions(file, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }

    // The search path starts with a folder that does not exist, so finding a viewer also means
    // passing over a dead entry.
    fs::path Choose(bool windows = false) const {
        return ChooseHelpFile(HelpFileInputs{bin, windows, "/nonexistent:" + tools.string()});
    }

    test::TempFolder folder;
    fs::path bin = folder / "bin";
    fs::path tools = folder / "tools";
    // A sibling of bin under the same prefix, so it is reached from the program's folder by going
    // up one level.
    fs::path installedHelp = folder / "share" / "tapwell" / "help";
};

TEST_F(HelpLocationTest, FindsOnlyExecutableFilesOnThePath) {
    Touch(tools / "xchm", true);
    Touch(tools / "chmsee", false);
    fs::create_directories(tools / "kchmviewer");
    // The double colon makes an empty entry in the middle, which must not end the search before
    // the tools folder.
    const std::string path = "/nonexistent::" + tools.string();
    EXPECT_TRUE(FindOnPath("xchm", path));
    EXPECT_FALSE(FindOnPath("chmsee", path));      // not executable
    EXPECT_FALSE(FindOnPath("kchmviewer", path));  // a folder
    EXPECT_FALSE(FindOnPath("xchm", ""));
    // Joined to the folder this names the executable made above, so the refusal comes from the
    // slash in the name.
    EXPECT_FALSE(FindOnPath("tools/xchm", folder.Path().string()));  // names only, never paths
    EXPECT_TRUE(FindOnPath("xchm", tools.string() + ":"));
}

TEST_F(HelpLocationTest, WithoutAViewerTheHtmlVersionIsOpenedEvenWhenTheChmIsThere) {
    Touch(bin / "help" / "Tapwell.chm");
    Touch(bin / "help" / "index.html");
    EXPECT_EQ(Choose(), bin / "help" / "index.html");
}

TEST_F(HelpLocationTest, AnyOfTheViewersMakesTheChmTheChoice) {
    Touch(bin / "help" / "Tapwell.chm");
    Touch(bin / "help" / "index.html");
    for (const char* viewer : {"xchm", "kchmviewer", "chmsee"}) {
        // Clears the viewer of the round before, which would otherwise make the choice by itself;
        // Touch creates the folder again.
        fs::remove_all(tools);
        Touch(tools / viewer, true);
        EXPECT_EQ(Choose(), bin / "help" / "Tapwell.chm") << viewer;
    }
}

TEST_F(HelpLocationTest, WindowsAlwaysOpensTheChmAndFindsItBesideTheProgram) {
    Touch(bin / "Tapwell.chm");
    Touch(bin / "help" / "index.html");
    // The tools folder is empty here, so the Windows flag alone makes the .chm win over the HTML
    // index.
    EXPECT_EQ(Choose(true), bin / "Tapwell.chm");
}

TEST_F(HelpLocationTest, AnInstalledCopyFindsItsHelpUnderShare) {
    Touch(installedHelp / "index.html");
    Touch(installedHelp / "Tapwell.chm");
    EXPECT_EQ(Choose(), installedHelp / "index.html");
    // The help files stay the same; adding a viewer is what turns the choice.
    Touch(tools / "xchm", true);
    EXPECT_EQ(Choose(), installedHelp / "Tapwell.chm");
}

TEST_F(HelpLocationTest, APortableHelpFolderComesBeforeAnInstalledOne) {
    Touch(installedHelp / "index.html");
    Touch(bin / "help" / "index.html");
    EXPECT_EQ(Choose(), bin / "help" / "index.html");
}

TEST_F(HelpLocationTest, WithAViewerButNoChmBuiltTheHtmlVersionServes) {
    Touch(tools / "xchm", true);
    Touch(installedHelp / "index.html");
    EXPECT_EQ(Choose(), installedHelp / "index.html");
}

TEST_F(HelpLocationTest, WithNoHelpAnywhereThePortablePathIsGiven) {
    EXPECT_EQ(Choose(), bin / "help" / "index.html");
    EXPECT_EQ(Choose(true), bin / "help" / "Tapwell.chm");
}

}  // namespace
}  // namespace tapwell
