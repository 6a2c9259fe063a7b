// Whole-file writes: through symbolic links, and the leftovers of killed saves.
#include "common/FileIo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Lists only the direct entries, folders included. A set makes the comparison independent of the
// order in which the directory is iterated, which is unspecified.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The name only labels failures. The two flags choose how the link spells its target and whether
// that target is there before the write.
struct LinkCase {
    const char* name;
    bool relative;
    bool targetExists;
};

TEST(WriteFileAtomically, AWriteGoesThroughASymbolicLinkToItsTarget) {
    for (const LinkCase c : {LinkCase{"absolute", false, true}, LinkCase{"relative", true, true},
                             LinkCase{"to a file not there yet", true, false}}) {
        TempFolder folder;
        fs::create_directory(folder / "real");
        if (c.targetExists) folder.Write("real/Settings.ini", "[FORM]\r\nLoop=no\r\n");
        // A relative target is resolved against the folder holding the link, not the working
        // directory. A writer that opened "real/Settings.ini" as it stands would miss this folder.
        fs::create_symlink(c.relative ? fs::path("real/Settings.ini") : folder / "real" / "Settings.ini",
                           folder / "Settings.ini");

        const WriteResult result = WriteFileAtomically(folder / "Settings.ini", "[FORM]\r\nLoop=yes\r\n");
        ASSERT_TRUE(result) << c.name << ": " << result.Message();
        // The result reports the path the caller passed, not the file the link leads to.
        EXPECT_EQ(result.file, folder / "Settings.ini") << c.name;
        // symlink_status looks at the link itself, where status would follow it. Renaming a
        // finished temporary file over the link would leave a regular file here and the target
        // unchanged.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "Settings.ini"))) << c.name;
        EXPECT_EQ(folder.Read("real/Settings.ini"), "[FORM]\r\nLoop=yes\r\n") << c.name;
        // The exact listings of both folders show that no temporary file stays behind, neither
        // beside the link nor beside the target.
        EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"Settings.ini", "real"})) << c.name;
        EXPECT_EQ(Names(folder / "real"), std::set<std::string>{"Settings.ini"}) << c.name;
    }
}

TEST(WriteFileAtomically, AChainOfLinksIsFollowedToTheEnd) {
    TempFolder folder;
    folder.Write("target.ini", "old");
    fs::create_symlink("target.ini", folder / "middle.ini");
    fs::create_symlink("middle.ini", folder / "Settings.ini");
    ASSERT_TRUE(WriteFileAtomically(folder / "Settings.ini", "new"));
    // Both links must survive: resolving only the first one would replace middle.ini with a
    // regular file and leave target.ini at "old".
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "middle.ini")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "Settings.ini")));
    EXPECT_EQ(folder.Read("target.ini"), "new");
}

TEST(RemoveStaleTemporaryFiles, OnlyOldTemporaryFilesOfThatFileGo) {
    TempFolder folder;
    // Five minutes is well past the 60 seconds passed below, so age alone would condemn each file
    // dated this way.
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    const char* stale[] = {"Settings.ini.tmp-0123456789abcdef", "Settings.ini.tmp-fedcba9876543210"};
    const char* kept[] = {
        "Settings.ini",                       // the file itself
        "Settings.ini.tmp-0123456789abcde",   // one digit short
        "Settings.ini.tmp-0123456789ABCDEF",  // not a name the writer gives
        "Settings.ini.tmp-0123456789abcdef.txt",
        "Other.ini.tmp-0123456789abcdef",  // another file's
        "Settings.ini.bak",
    };
    for (const char* name : stale) folder.Write(name, "partial");
    for (const char* name : kept) folder.Write(name, "keep");
    // Backdates the kept files too, so that they can survive only because of their names. The
    // fresh temporary file has to be written after this loop, or it would be made old as well.
    for (const auto& entry : fs::directory_iterator(folder.Path())) fs::last_write_time(entry.path(), old);
    folder.Write("Settings.ini.tmp-00000000000000aa", "being written now");  // a save going on

    RemoveStaleTemporaryFiles(folder / "Settings.ini", std::chrono::seconds(60));

    // Comparing the whole listing catches both a stale file left behind and a file removed by
    // mistake.
    std::set<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert("Settings.ini.tmp-00000000000000aa");
    EXPECT_EQ(Names(folder.Path()), expected);
}

}  // namespace
}  // namespace tapwell
