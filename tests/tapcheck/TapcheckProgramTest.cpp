// The program as the user runs it: a child process copied into a folder of
// its own (as the package installs it beside tapwell), started from another
// folder, with no terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "helpers/ChildProcess.h"
#include "helpers/AwaitFile.h"
#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

namespace fs = std::filesystem;
using Outcome = test::ChildOutcome;

const std::string kHead = "\nThis program will check for the file that Tapwell needs: \nthe program (tapwell)\n";
const std::string kAdvice =
    "\nPlease install the tapwell package again, which puts tapwell beside tapcheck, in order to use Tapwell v1.2\n";

// tapcheck copied into `bin` and run with `current` as its current folder.
// One that hangs is stopped after a while and reported as hung.
Outcome RunTapcheck(const fs::path& bin, const fs::path& current) {
    fs::copy_file(TAPCHECK_PROGRAM, bin / "tapcheck", fs::copy_options::overwrite_existing);
    test::ChildOptions options;
    options.captureOutput = true;
    options.noInput = true;
    options.ownSession = true;
    options.folder = current;
    test::ChildProcess checker({(bin / "tapcheck").string()}, options);
    return checker.RunToEnd(std::chrono::seconds(60));
}

TEST(TapcheckProgramTest, TheTapwellBesideItIsCheckedAndStartedWhateverTheCurrentFolder) {
    test::TempFolder bin, current;
    fs::copy_file(TAPWELL_STAND_IN, bin / "tapwell");
    const Outcome outcome = RunTapcheck(bin.Path(), current.Path());
    EXPECT_EQ(outcome.output, kHead + "\nProgram folder " + bin.Path().string() +
                                  "\n\nFile (tapwell): Found\n\nPlease Wait...\n\nSize of tapwell is " +
                                  std::to_string(fs::file_size(TAPWELL_STAND_IN)) +
                                  " bytes: Correct\n"
                                  // What the stand-in answers to --backend, its escape character shown escaped.
                                  "\nsession: X11 (DISPLAY=:5\\x1b), desktop stand-in\n\ninput: x11\n");
    EXPECT_EQ(outcome.status, 33);
    EXPECT_EQ(test::AwaitFileText(bin / "started"),
              (bin / "tapwell").string() + "|1|" + current.Path().string() + "\n");
}

// Whatever is not a runnable tapwell beside tapcheck is named with what to
// do; nothing is offered for download, nothing is started, and without a
// terminal nobody is waited for.
TEST(TapcheckProgramTest, AMissingOrBrokenTapwellSaysToReinstallAndEndsWithOne) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& bin, const fs::path& current)> place;
        std::string said;
    };
    const std::string notFound = "\nFile (tapwell): Not Found\n";
    const auto incorrect = [](int size) {
        return "\nFile (tapwell): Found\n\nPlease Wait...\n\nThe size of tapwell is " + std::to_string(size) +
               " bytes: Incorrect\n";
    };
    for (const Case& c : std::vector<Case>{
             {"missing", [](const fs::path&, const fs::path&) {}, notFound},
             {"only in the current folder",
              [](const fs::path&, const fs::path&current) { fs::copy_file(TAPWELL_STAND_IN, current / "tapwell"); },
              notFound},
             {"a pipe",
              [](const fs::path&bin, const fs::path&) { ASSERT_EQ(::mkfifo((bin / "tapwell").c_str(), 0755), 0); },
              notFound},
             {"a script",
              [](const fs::path&bin, const fs::path&) {
                  std::ofstream(bin / "tapwell") << "#!/bin/sh\n";
                  fs::permissions(bin / "tapwell", fs::perms(0755));
              },
              incorrect(10)},
             {"empty",
              [](const fs::path&bin, const fs::path&) {
                  std::ofstream(bin / "tapwell").flush();
                  fs::permissions(bin / "tapwell", fs::perms(0755));
              },
              incorrect(0)},
         }) {
        SCOPED_TRACE(c.name);
        test::TempFolder bin, current;
        c.place(bin.Path(), current.Path());
        const Outcome outcome = RunTapcheck(bin.Path(), current.Path());
        EXPECT_FALSE(outcome.hung);
        EXPECT_EQ(outcome.output, kHead + "\nProgram folder " + bin.Path().string() + "\n" + c.said + kAdvice);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_FALSE(fs::exists(bin / "started"));
        EXPECT_FALSE(fs::exists(current / "started"));
    }
}

}  // namespace
}  // namespace tapwell
