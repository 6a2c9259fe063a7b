#include "tapcheck/PosixCheckerSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "helpers/AwaitFile.h"
#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

namespace fs = std::filesystem;

// copy_file throws when the target exists, so each path can be filled only once. The mode is set
// after the copy and replaces whatever mode the copy got.
void PlaceStandIn(const fs::path& at, fs::perms perms = fs::perms(0755)) {
    fs::copy_file(TAPWELL_STAND_IN, at);
    fs::permissions(at, perms);
}

void WriteFile(const fs::path& at, const std::string& bytes, fs::perms perms) {
    // The unnamed stream closes at the end of this statement, so the bytes are written out before
    // the mode changes and before anything looks at the file.
    std::ofstream(at, std::ios::binary) << bytes;
    fs::permissions(at, perms);
}

// Rewinding is needed twice over: the position stands at the end after writing, and a stream open
// for both must be repositioned between a write and a read. c is an int so that a 0xFF byte is not
// taken for EOF.
std::string Contents(std::FILE* f) {
    std::string text;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    return text;
}

PosixCheckerSystem::Options InFolder(const fs::path& folder) {
    PosixCheckerSystem::Options options;
    options.programFolder = folder;
    return options;
}

// Runs with another current folder, as a user starts tapcheck from anywhere.
class ElsewhereAsCurrentFolder {
public:
    // The old folder is read in the initializer, before the body leaves it; the other way round
    // there would be nothing to go back to.
    explicit ElsewhereAsCurrentFolder(const fs::path& folder) : m_old(fs::current_path()) { fs::current_path(folder); }
    // Tests declare this object after their TempFolder, so it is destroyed first and the process
    // has left the folder before the TempFolder goes.
    ~ElsewhereAsCurrentFolder() { fs::current_path(m_old); }

private:
    fs::path m_old;
};

TEST(PosixCheckerSystemTest, RightIsARegularElfFileThatMayBeRun) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> place;
        // found says whether Look returns a value at all, runnable is the flag inside that value:
        // a script is found but not runnable, a folder is not even found.
        bool found;
        bool runnable;
    };
    // Compared for the runnable cases, the link among them: the size must be that of the program
    // linked to, not the 4 bytes of the link's own text "real".
    const std::uint64_t standInSize = fs::file_size(TAPWELL_STAND_IN);
    for (const Case& c : std::vector<Case>{
             {"the program", [](const fs::path& at) { PlaceStandIn(at); }, true, true},
             {"a link to the program",
              [](const fs::path& at) {
                  PlaceStandIn(at.parent_path() / "real");
                  // A relative target is resolved from the link's folder, so "real" is the copy
                  // just placed beside it.
                  fs::create_symlink("real", at);
              },
              true, true},
             {"the program, not executable", [](const fs::path& at) { PlaceStandIn(at, fs::perms(0644)); }, true,
              false},
             {"a script", [](const fs::path& at) { WriteFile(at, "#!/bin/sh\ntrue\n", fs::perms(0755)); }, true, false},
             {"an empty file", [](const fs::path& at) { WriteFile(at, "", fs::perms(0755)); }, true, false},
             {"missing", [](const fs::path&) {}, false, false},
             {"a folder", [](const fs::path& at) { fs::create_directory(at); }, false, false},
             {"a link to /dev/zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }, false, false},
             {"a dangling link", [](const fs::path& at) { fs::create_symlink("nowhere", at); }, false, false},
         }) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        c.place(folder / "tapwell");
        PosixCheckerSystem system(InFolder(folder.Path()));
        const std::optional<FileLook> look = system.Look(NeededFile::Program);
        // An ASSERT, since look is dereferenced below; a failure ends the remaining cases too.
        ASSERT_EQ(look.has_value(), c.found);
        if (!look) continue;
        EXPECT_EQ(look->runnable, c.runnable);
        EXPECT_EQ(look->size, fs::file_size(folder / "tapwell"));
        if (c.runnable) {
            EXPECT_EQ(look->size, standInSize);
        }
    }
}

TEST(PosixCheckerSystemTest, OnlyTheProgramIsLookedForAndNotInTheCurrentFolder) {
    test::TempFolder besideCheck, current;
    PlaceStandIn(current / "tapwell");
    ElsewhereAsCurrentFolder here(current.Path());
    PosixCheckerSystem system(InFolder(besideCheck.Path()));
    EXPECT_FALSE(system.Look(NeededFile::Program).has_value());
    // The same system object now finds the file it missed a moment ago, so Look has to go to the
    // disk on each call and may not keep an earlier answer.
    PlaceStandIn(besideCheck / "tapwell");
    EXPECT_TRUE(system.Look(NeededFile::Program).has_value());
    EXPECT_FALSE(system.Look(NeededFile::CommonControls).has_value());
    EXPECT_EQ(system.SystemDirectory(), "");
}

TEST(PosixCheckerSystemTest, StartsTheTapwellBesideItByItsPathWithNoArgumentsAndNoShell) {
    // A folder name a shell would act on: the start must take it as it is.
    test::TempFolder top, current;
    // A shell would run touch for either half of this name and leave pwned or pwned2 in the
    // current folder, which is where the test looks for them afterwards.
    const fs::path folder = top / "bin $(touch pwned); touch pwned2";
    fs::create_directories(folder);
    PlaceStandIn(folder / "tapwell");
    ElsewhereAsCurrentFolder here(current.Path());
    PosixCheckerSystem system(InFolder(folder));
    EXPECT_EQ(system.StartTapwell(), kStartedStatus);
    // The file is awaited, not read at once, because the started program writes it in its own
    // time. Its line must show the full path and the unchanged current folder.
    EXPECT_EQ(test::AwaitFileText(folder / "started"),
              (folder / "tapwell").string() + "|1|" + current.Path().string() + "\n");
    EXPECT_FALSE(fs::exists(current / "pwned"));
    EXPECT_FALSE(fs::exists(current / "pwned2"));
}

// The report is what the tapwell beside tapcheck answers to --backend, run by
// its path with no shell; a tapwell that cannot be run says nothing.
TEST(PosixCheckerSystemTest, TheDesktopReportIsWhatTheTapwellBesideItSaysToBackend) {
    test::TempFolder top, current;
    const fs::path folder = top / "bin $(touch pwned)";
    fs::create_directories(folder);
    PlaceStandIn(folder / "tapwell");
    ElsewhereAsCurrentFolder here(current.Path());
    PosixCheckerSystem system(InFolder(folder));
    // The escape byte \x1b comes through raw: this class hands the text on as it is, and the
    // escaping is done where the program check prints it.
    EXPECT_EQ(system.DesktopReport(), "session: X11 (DISPLAY=:5\x1b), desktop stand-in\ninput: x11");
    EXPECT_FALSE(fs::exists(folder / "started")) << "--backend started the program";
    EXPECT_FALSE(fs::exists(current / "pwned"));

    test::TempFolder empty;
    PosixCheckerSystem missing(InFolder(empty.Path()));
    EXPECT_EQ(missing.DesktopReport(), "");
}

TEST(PosixCheckerSystemTest, AStartThatFailsGivesTheShellsErrorValue) {
    struct Case {
        const char* name;
        bool present;
        int expected;
    };
    // A missing file gives 2 and one without execute permission gives 5. The caller sees the
    // failure in the return value; nothing is thrown.
    for (const Case& c : {Case{"missing", false, 2}, Case{"not executable", true, 5}}) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        if (c.present) PlaceStandIn(folder / "tapwell", fs::perms(0644));
        PosixCheckerSystem system(InFolder(folder.Path()));
        EXPECT_EQ(system.StartTapwell(), c.expected);
        EXPECT_FALSE(fs::exists(folder / "started"));
    }
    // Without a folder of its own nothing is started from the current one.
    test::TempFolder current;
    PlaceStandIn(current / "tapwell");
    ElsewhereAsCurrentFolder here(current.Path());
    // With default options programFolder is empty. Joined with "tapwell" that would name the file
    // in the current folder, which exists here, so the 2 shows that it was not tried.
    PosixCheckerSystem system({});
    EXPECT_EQ(system.StartTapwell(), 2);
}

TEST(PosixCheckerSystemTest, TellsOnTheTerminalAndWaitsForOneLine) {
    struct Case {
        std::string typed;
        std::string left;  // what the next reader of the terminal gets
    };
    // 200 letters check that a long line is consumed up to its newline, leaving "next\n" unread.
    // The last two inputs end without a newline, where Tell must return at the end of the input.
    for (const Case& c :
         {Case{"\nnext\n", "next\n"}, Case{"ok\nnext\n", "next\n"}, Case{std::string(200, 'x') + "\nnext\n", "next\n"},
          Case{"", ""}, Case{"no end of line", ""}}) {
        SCOPED_TRACE(c.typed);
        std::FILE* in = std::tmpfile();
        std::FILE* out = std::tmpfile();
        std::fputs(c.typed.c_str(), in);
        std::rewind(in);
        PosixCheckerSystem::Options options;
        options.terminalIn = in;
        options.terminalOut = out;
        PosixCheckerSystem system(options);
        system.Tell("tapcheck", "Please install it again");
        EXPECT_EQ(Contents(out), "tapcheck: Please install it again [OK: Enter] ");
        std::string left;
        // Reads on through the same FILE, so characters that Tell only buffered still count as
        // left and only those it consumed are gone.
        for (int ch; (ch = std::fgetc(in)) != EOF;) left += static_cast<char>(ch);
        EXPECT_EQ(left, c.left);
        std::fclose(in);
        std::fclose(out);
    }
}

TEST(PosixCheckerSystemTest, ItsFolderIsTheOneItRunsFrom) {
    // This test program stands in for tapcheck: /proc/self/exe is the same for both.
    PosixCheckerSystem system(PosixCheckerSystem::FromEnvironment());
    // canonical resolves the /proc link to the real path of the running binary, whose folder must
    // also hold test_tapcheck.
    const fs::path expected = fs::canonical("/proc/self/exe").parent_path();
    EXPECT_EQ(system.ProgramFolder(), expected.string());
    EXPECT_TRUE(fs::exists(expected / "test_tapcheck"));
}

}  // namespace
}  // namespace tapwell
