// The program as the user runs it: a child process with its own folder and
// environment and no terminal, so the download question is answered No.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "helpers/ChildProcess.h"
#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

using Outcome = test::ChildOutcome;

// The checker in its own folder and session, with our environment less any
// TAPCHECK_ setting plus `extraEnvironment`. One that hangs is stopped after
// a while and reported as hung.
Outcome RunTapcheck(const std::filesystem::path& folder, const std::vector<std::string>& extraEnvironment) {
    test::ChildOptions options;
    options.captureOutput = true;
    options.noInput = true;
    options.ownSession = true;
    options.folder = folder;
    // A TAPCHECK_ setting in the shell that starts the tests would otherwise reach the child. The
    // test of the default directory passes no settings at all and relies on this removal.
    options.dropVariablePrefixes = {"TAPCHECK_"};
    options.environment = extraEnvironment;
    test::ChildProcess checker({TAPCHECK_PROGRAM}, options);
    return checker.RunToEnd(std::chrono::seconds(60));
}

// Output is compared character by character, so the space before the second line break counts. The
// text ends in a line break and the tests append one more, which gives the empty line before
// "System directory".
const std::string kHead =
    "\nThis program will check for the right file size of \nDynamic Link Library (MSVBVM60.DLL)\n";
const std::string kDeclined = "\nPlease download Visual Basic SP5 Runtime Files in order to use Tapwell v1.2\n";

TEST(TapcheckProgramTest, ACorrectRuntimeStartsTapwellFromTheCurrentFolder) {
    test::TempFolder folder;
    std::filesystem::create_directories(folder / "lib");
    // The file is nothing but zero bytes, so a pass shows that the checker goes by name and size
    // and not by content. Keeping it in lib, apart from the tapwell script, shows that the system
    // directory and the folder of the program to start are separate.
    folder.Write("lib/MSVBVM60.DLL", std::string(1388544, '\0'));
    // A small shell script stands in for the program. It needs execute permission to be started,
    // which the chmod gives it.
    folder.Write("tapwell", "#!/bin/sh\necho started > started\n");
    ::chmod((folder / "tapwell").c_str(), 0755);
    const std::string directory = (folder / "lib").string();

    const Outcome outcome = RunTapcheck(folder.Path(), {"TAPCHECK_SYSTEM_DIR=" + directory});
    EXPECT_EQ(outcome.output, kHead + "\nSystem directory " + directory +
                                  "\n\nFile (MSVBVM60.DLL): Found\n\nPlease Wait...\n"
                                  "\nSize of MSVBVM60.DLL is 1388544 bytes: Correct\n");
    EXPECT_EQ(outcome.status, 33);
}

TEST(TapcheckProgramTest, WithoutTapwellInTheFolderTheStatusIsTheShellsError) {
    test::TempFolder folder;
    folder.Write("MSVBVM60.DLL", std::string(1388544, '\0'));
    const Outcome outcome = RunTapcheck(folder.Path(), {"TAPCHECK_SYSTEM_DIR=" + folder.Path().string()});
    // Only the end of the size line is searched for, so text that the failed start may add does
    // not matter. The runtime passed its check here, and the status alone tells this case from a
    // successful start.
    EXPECT_NE(outcome.output.find("bytes: Correct\n"), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.status, 2);
}

TEST(TapcheckProgramTest, AWrongOrMissingRuntimeIsDeclinedWithoutATerminal) {
    // -1 stands for no file at all, 0 for an empty file, and 1388543 is one byte short of the
    // accepted 1388544.
    for (int size : {-1, 0, 1388543}) {
        SCOPED_TRACE(size);
        test::TempFolder folder;
        // The test for a negative size must come before the cast, since -1 as a size_t would ask
        // for an enormous string.
        if (size >= 0) folder.Write("MSVBVM60.DLL", std::string(static_cast<size_t>(size), 'x'));
        const Outcome outcome = RunTapcheck(folder.Path(), {"TAPCHECK_SYSTEM_DIR=" + folder.Path().string(),
                                                            "TAPCHECK_DOWNLOAD_HOST=mirror.example.org"});
        std::string expected = kHead + "\nSystem directory " + folder.Path().string() + "\n";
        // An empty file takes the second branch: it is found, and then reported as "0 bytes:
        // Incorrect". The sentence starts with "The size of" here but with "Size of" when the size
        // is correct.
        expected += size < 0 ? "\nFile (MSVBVM60.DLL): Not Found\n"
                             : "\nFile (MSVBVM60.DLL): Found\n\nPlease Wait...\n\nThe size of MSVBVM60.DLL is " +
                                   std::to_string(size) + " bytes: Incorrect\n";
        EXPECT_EQ(outcome.output, expected + kDeclined);
        EXPECT_EQ(outcome.status, 1);
    }
}

// Only a regular file is the runtime: whatever else carries its name is
// missing, and the checker neither blocks opening it nor reads it forever.
TEST(TapcheckProgramTest, WhatIsNoRegularFileIsMissingAndNeverHangsTheCheck) {
    struct Case {
        // The name serves only as the trace label. The function receives the full path at which
        // MSVBVM60.DLL is expected and puts something else there.
        const char* name;
        std::function<void(const std::filesystem::path&)> place;
    };
    // Opening a pipe for reading blocks until a writer comes, and /dev/zero never reaches an end,
    // so these two would hang a checker that simply opened and read the file. The links show that
    // the target's kind decides, not the link's.
    for (const Case& c : std::vector<Case>{
             {"pipe", [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
             {"link to /dev/zero",
              [](const std::filesystem::path& at) { std::filesystem::create_symlink("/dev/zero", at); }},
             {"folder", [](const std::filesystem::path& at) { std::filesystem::create_directory(at); }},
             {"link to a folder",
              [](const std::filesystem::path& at) {
                  // The target is created first, beside the link, so this case differs from the
                  // dangling link at the end.
                  std::filesystem::create_directory(at.parent_path() / "elsewhere");
                  std::filesystem::create_directory_symlink(at.parent_path() / "elsewhere", at);
              }},
             {"dangling link", [](const std::filesystem::path& at) { std::filesystem::create_symlink("nowhere", at); }},
         }) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        c.place(folder / "MSVBVM60.DLL");
        const Outcome outcome = RunTapcheck(folder.Path(), {"TAPCHECK_SYSTEM_DIR=" + folder.Path().string()});
        EXPECT_FALSE(outcome.hung);
        EXPECT_EQ(outcome.output, kHead + "\nSystem directory " + folder.Path().string() +
                                      "\n\nFile (MSVBVM60.DLL): Not Found\n" + kDeclined);
        EXPECT_EQ(outcome.status, 1);
    }
}

TEST(TapcheckProgramTest, TheSystemDirectoryDefaultsToUsrLib) {
    test::TempFolder folder;
    const Outcome outcome = RunTapcheck(folder.Path(), {});
    // The line after the heading is 27 characters long: a line break, 17 for "System directory ",
    // 8 for "/usr/lib" and a line break. The rest is not compared because it depends on what the
    // machine keeps in /usr/lib. Status 1 presumes that no runtime of the right size is there.
    EXPECT_EQ(outcome.output.substr(0, kHead.size() + 27), kHead + "\nSystem directory /usr/lib\n");
    EXPECT_EQ(outcome.status, 1);
}

}  // namespace
}  // namespace tapwell
