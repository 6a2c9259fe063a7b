/*
 * Checks how the data folder is chosen from plain inputs and how a stored file name is joined to
 * it. The first test changes one input struct step by step, so each expectation also depends on
 * the assignments above it.
 */
#include "common/DataPaths.h"

#include <gtest/gtest.h>

namespace tapwell {
namespace {

TEST(DataPaths, ChoosesTheDataFolder) {
    DataFolderInputs in;
    in.programFolder = "/opt/tapwell";
    in.home = "/home/ann";
    EXPECT_EQ(ResolveDataFolder(in), "/opt/tapwell");  // portable: beside the program

    in.programFolderWritable = false;
    EXPECT_EQ(ResolveDataFolder(in), "/home/ann/.config/tapwell");
    in.xdgConfigHome = "/home/ann/cfg";
    EXPECT_EQ(ResolveDataFolder(in), "/home/ann/cfg/tapwell");
    in.xdgConfigHome = "relative/cfg";  // not absolute: ignored
    EXPECT_EQ(ResolveDataFolder(in), "/home/ann/.config/tapwell");

    // Wins although a home folder is still set and the program folder is still not writable.
    in.tapwellHome = "/tmp/t";
    EXPECT_EQ(ResolveDataFolder(in), "/tmp/t");
}

TEST(DataPaths, JoinsStoredNamesWithThePlatformSeparator) {
    // The stored name's leading backslash must go, or on a system that separates with slashes it
    // would become part of the file name.
    EXPECT_EQ(DataFile("/data", "\\Settings.ini"), std::filesystem::path("/data") / "Settings.ini");
    EXPECT_EQ(DataFile("/data", "Error.log"), std::filesystem::path("/data") / "Error.log");
}

}  // namespace
}  // namespace tapwell
