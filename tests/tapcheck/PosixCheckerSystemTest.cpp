/*
 * Runs the POSIX side of tapcheck against real processes, streams and environment variables. Small
 * shell scripts stand in for Tapwell and for the program that opens addresses; each writes what it
 * received to a file, which the test waits for because the child runs on its own. Questions are
 * asked over temporary streams in place of a terminal. Tests that depend on the current folder or
 * an environment variable put it back afterwards.
 */
#include "tapcheck/PosixCheckerSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

// Waits (boundedly) for a child process to leave its mark.
std::string AwaitFile(const std::filesystem::path& file) {
    // The steady clock does not jump when the system time is set, so the limit stays ten seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The shell creates the file before printf fills it, so an early read can find it empty or
        // cut short. The final newline is the sign that the text is complete.
        if (!text.empty() && text.back() == '\n') return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // After the time limit the empty result makes the caller's comparison fail, so the test does
    // not hang.
    return {};
}

void WriteScript(const std::filesystem::path& file, const std::string& body, bool executable = true) {
    // The stream is a temporary and closes at the end of this statement. That matters because
    // Linux refuses to execute a file that is still open for writing.
    std::ofstream(file) << "#!/bin/sh\n" << body;
    ::chmod(file.c_str(), executable ? 0755 : 0644);
}

// Runs the test body with the folder as the current folder, as tapcheck is run.
class InFolder {
public:
    // The old folder is saved in the initialiser, before the body changes it.
    explicit InFolder(const std::filesystem::path& folder) : m_old(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

// Rewinding is also what C requires between writing to a stream and reading from it. The character
// is kept in an int so that EOF differs from a byte of 0xFF.
std::string Contents(std::FILE* f) {
    std::string text;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    return text;
}

TEST(PosixCheckerSystemTest, StartsTapwellFromTheCurrentFolderWithAnArgumentList) {
    test::TempFolder folder;
    // Records the name the script was started by and its argument count, so "./tapwell|0" proves a
    // start from the current folder without arguments.
    WriteScript(folder / "tapwell", "printf '%s|%s\\n' \"$0\" \"$#\" > started\n");
    // Declared after the temporary folder and so destroyed first: the process has left the folder
    // before it is cleaned up.
    InFolder here(folder.Path());
    PosixCheckerSystem system({});
    EXPECT_EQ(system.StartTapwell(), kStartedStatus);
    EXPECT_EQ(AwaitFile(folder / "started"), "./tapwell|0\n");
}

TEST(PosixCheckerSystemTest, AStartThatFailsGivesTheShellsErrorValue) {
    struct Case {
        const char* name;
        bool present;
        bool executable;
        int expected;
    };
    // 2 and 5 are the Windows codes for file not found and access denied. Both lie in the range up
    // to 32 that ShellExecute uses for errors.
    for (const Case& c : {Case{"missing", false, false, 2}, Case{"not executable", true, false, 5}}) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        if (c.present) WriteScript(folder / "tapwell", "touch started\n", c.executable);
        InFolder here(folder.Path());
        PosixCheckerSystem system({});
        const int result = system.StartTapwell();
        EXPECT_EQ(result, c.expected);
        EXPECT_LE(result, 32);
    }
}

TEST(PosixCheckerSystemTest, TheAddressReachesTheOpenerAsOneArgument) {
    test::TempFolder folder;
    // Writes next to the script itself, so the result is found whatever folder the opener runs in.
    WriteScript(folder / "opener", "printf '%s|%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/opened\"\n");
    PosixCheckerSystem::Options options;
    options.opener = (folder / "opener").string();
    PosixCheckerSystem system(options);
    // A shell would split this at the blanks, &, and semicolon, and would run both touch commands.
    const std::string address = "http://h.example/p?a=1&b=$(touch pwned) ; touch pwned2";
    // The touch commands use relative names, so files they made would land in the folder that is
    // checked below.
    InFolder here(folder.Path());
    system.OpenAddress(address);
    // Waiting for the opener first gives meaning to the two checks that follow; without it they
    // could pass before anything had run.
    EXPECT_EQ(AwaitFile(folder / "opened"), "1|" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned2"));
}

TEST(PosixCheckerSystemTest, AsksOnTheTerminalAndTakesOnlyYesForYes) {
    struct Case {
        const char* typed;
        bool expected;
    };
    // Leading blanks and capitals are accepted. An empty line and the end of input both take the
    // default shown in the prompt, which is no, and "no y" shows that a y further along does not
    // count.
    for (const Case& c : {Case{"y\n", true}, Case{"Y\n", true}, Case{"  yes\n", true}, Case{"n\n", false},
                          Case{"\n", false}, Case{"", false}, Case{"no y\n", false}, Case{"maybe\n", false}}) {
        SCOPED_TRACE(c.typed);
        std::FILE* in = std::tmpfile();
        std::FILE* out = std::tmpfile();
        std::fputs(c.typed, in);
        std::rewind(in);
        PosixCheckerSystem::Options options;
        options.terminalIn = in;
        options.terminalOut = out;
        PosixCheckerSystem system(options);
        EXPECT_EQ(system.AskYesNo("tapcheck", "Download?"), c.expected);
        EXPECT_EQ(Contents(out), "tapcheck: Download? [y/N] ");
        std::fclose(in);
        std::fclose(out);
    }
}

TEST(PosixCheckerSystemTest, WithoutATerminalTheAnswerIsNo) {
    // No streams are passed in, so there is nobody to ask.
    PosixCheckerSystem system({});
    EXPECT_FALSE(system.AskYesNo("tapcheck", "Download?"));
}

TEST(PosixCheckerSystemTest, TheSystemDirectoryIsASettingWithADefault) {
    const char* saved = std::getenv(kSystemDirectoryVariable);
    // Copied at once, because the pointer from getenv may stop being valid when the variable is
    // changed below.
    const std::string savedValue = saved ? saved : "";
    ::unsetenv(kSystemDirectoryVariable);
    EXPECT_EQ(PosixCheckerSystem(PosixCheckerSystem::FromEnvironment()).SystemDirectory(), "/usr/lib");
    ::setenv(kSystemDirectoryVariable, "", 1);
    EXPECT_EQ(PosixCheckerSystem(PosixCheckerSystem::FromEnvironment()).SystemDirectory(), "/usr/lib");
    ::setenv(kSystemDirectoryVariable, "/opt/runtime dir", 1);
    EXPECT_EQ(PosixCheckerSystem(PosixCheckerSystem::FromEnvironment()).SystemDirectory(), "/opt/runtime dir");
    // A variable that was unset is removed again, not left behind empty, so later tests see the
    // environment they started with.
    if (saved) {
        ::setenv(kSystemDirectoryVariable, savedValue.c_str(), 1);
    } else {
        ::unsetenv(kSystemDirectoryVariable);
    }
}

}  // namespace
}  // namespace tapwell
