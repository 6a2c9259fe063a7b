// The program check against a fake system, with each platform's texts: what it says, when it
// starts Tapwell, and what it tells the user instead.
#include "tapcheck/ProgramCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tapwell {
namespace {

// The opening that every run with the Windows texts prints. Its two folders are the ones
// FakeProgramCheckSystem returns, so a change there must be made here as well.
const std::string kStart =
    "\nThis program will check for the files that Tapwell needs: \nTapwell.exe and Dynamic Link Library "
    "(COMCTL32.DLL)\n\nProgram folder C:\\Tools\\Tapwell\n\nSystem directory C:\\windows\\system32\n";

// Answers from its public fields and records each call, so a test fills in files and report first,
// runs the check, then reads told, starts, looked and reportsAsked.
class FakeProgramCheckSystem : public ProgramCheckSystem {
public:
    std::map<NeededFile, std::optional<FileLook>> files;
    std::vector<std::string> told;
    int starts = 0;

    // Every file asked for, in order and with repeats, which lets a test prove that a file was not
    // looked at.
    std::vector<NeededFile> looked;

    std::string ProgramFolder() override { return "C:\\Tools\\Tapwell"; }
    std::string SystemDirectory() override { return "C:\\windows\\system32"; }

    std::optional<FileLook> Look(NeededFile file) override {
        looked.push_back(file);
        // A file the test never set gets an empty optional from operator[], so it counts as
        // missing without being named.
        return files[file];
    }
    void Tell(const std::string& title, const std::string& text) override { told.push_back(title + ": " + text); }
    int StartTapwell() override {
        ++starts;
        // A value unlike the 1 of a failed check and the 0 the tests start status with, so a 42
        // can only have come from the start.
        return 42;
    }
    std::string report;
    int reportsAsked = 0;
    std::string DesktopReport() override {
        ++reportsAsked;
        return report;
    }
};

// Returns the printed text and overwrites status with the check's result. The output goes through
// a temporary file because RunProgramCheck writes to a FILE; it is rewound before reading, as the
// position is at the end by then.
std::string RunChecked(FakeProgramCheckSystem& system, int& status,
                       const ProgramCheckTexts& texts = WindowsProgramCheck()) {
    std::FILE* out = std::tmpfile();
    status = RunProgramCheck(system, texts, out);
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
    std::fclose(out);
    return text;
}

TEST(ProgramCheck, BothFilesRightStartsTapwellWithTheStartsResult) {
    FakeProgramCheckSystem system;
    system.files[NeededFile::Program] = FileLook{1936384, true};
    system.files[NeededFile::CommonControls] = FileLook{2070016, true};
    int status = 0;
    // The report is left empty here, and the expected text shows that an empty report adds no line
    // after the last file.
    EXPECT_EQ(RunChecked(system, status), kStart +
                                              "\nFile (Tapwell.exe): Found\n\nPlease Wait...\n"
                                              "\nSize of Tapwell.exe is 1936384 bytes: Correct\n"
                                              "\nFile (COMCTL32.DLL): Found\n\nPlease Wait...\n"
                                              "\nSize of COMCTL32.DLL is 2070016 bytes: Correct\n");
    EXPECT_EQ(status, 42);
    EXPECT_EQ(system.starts, 1);
    EXPECT_TRUE(system.told.empty());
}

TEST(ProgramCheck, AMissingOrWrongFileSaysWhatToDoAndEndsWithOne) {
    struct Case {
        const char* name;
        // The verdict follows the runnable flag and the size is only printed: 900 bytes that can
        // run are Correct, 700 that cannot are Incorrect.
        std::optional<FileLook> program, controls;
        std::string said;
        std::string advice;
    };
    const std::string programAdvice =
        "Please unpack Tapwell.exe again beside tapcheck.exe in order to use Tapwell v1.2";
    const std::string controlsAdvice =
        "Please repair the Windows system file COMCTL32.DLL in order to use Tapwell v1.2";
    const std::string programRight =
        "\nFile (Tapwell.exe): Found\n\nPlease Wait...\n\nSize of Tapwell.exe is 900 bytes: Correct\n";
    // The check stops at the first fault. In the first three cases COMCTL32.DLL is right, yet no
    // line about it is expected, because the program had already failed.
    for (const Case& c : {
             Case{"no program", std::nullopt, FileLook{5, true}, "\nFile (Tapwell.exe): Not Found\n", programAdvice},
             Case{"empty program", FileLook{0, false}, FileLook{5, true},
                  "\nFile (Tapwell.exe): Found\n\nPlease Wait...\n\nThe size of Tapwell.exe is 0 bytes: Incorrect\n",
                  programAdvice},
             Case{"not a program", FileLook{700, false}, FileLook{5, true},
                  "\nFile (Tapwell.exe): Found\n\nPlease Wait...\n"
                  "\nThe size of Tapwell.exe is 700 bytes: Incorrect\n",
                  programAdvice},
             Case{"no common controls", FileLook{900, true}, std::nullopt,
                  programRight + "\nFile (COMCTL32.DLL): Not Found\n", controlsAdvice},
         }) {
        SCOPED_TRACE(c.name);
        FakeProgramCheckSystem system;
        system.files[NeededFile::Program] = c.program;
        system.files[NeededFile::CommonControls] = c.controls;
        int status = 0;
        // The advice ends the printed text and also goes to Tell, word for word, so a user without
        // a view of the terminal output gets it too.
        EXPECT_EQ(RunChecked(system, status), kStart + c.said + "\n" + c.advice + "\n");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(system.starts, 0);
        EXPECT_EQ(system.told, (std::vector<std::string>{"tapcheck: " + c.advice}));
    }
}

// Linux checks tapwell beside tapcheck and nothing of the system: no system
// directory is shown or looked at, and no download is offered.
TEST(ProgramCheck, OnLinuxTapwellAloneIsCheckedAndAFaultSaysToReinstall) {
    // The fake would return a system directory if asked, but no such line may appear. The program
    // folder looks like a Windows one only because both platforms share the fake.
    const std::string start =
        "\nThis program will check for the file that Tapwell needs: \nthe program (tapwell)\n"
        "\nProgram folder C:\\Tools\\Tapwell\n";
    const std::string advice =
        "Please install the tapwell package again, which puts tapwell beside tapcheck, in order to use Tapwell v1.2";
    struct Case {
        const char* name;
        std::optional<FileLook> program;
        std::string said;
        int status;
    };
    for (const Case& c : {
             Case{"right", FileLook{70000, true},
                  "\nFile (tapwell): Found\n\nPlease Wait...\n\nSize of tapwell is 70000 bytes: Correct\n", 42},
             Case{"missing", std::nullopt, "\nFile (tapwell): Not Found\n\n" + advice + "\n", 1},
             Case{"not runnable", FileLook{12, false},
                  "\nFile (tapwell): Found\n\nPlease Wait...\n\nThe size of tapwell is 12 bytes: Incorrect\n\n" +
                      advice + "\n",
                  1},
         }) {
        SCOPED_TRACE(c.name);
        FakeProgramCheckSystem system;
        system.files[NeededFile::Program] = c.program;
        int status = 0;
        EXPECT_EQ(RunChecked(system, status, LinuxProgramCheck()), start + c.said);
        EXPECT_EQ(status, c.status);
        // 42 marks the case where the check passed, so one start is expected with it and none with
        // status 1.
        EXPECT_EQ(system.starts, c.status == 42 ? 1 : 0);
        EXPECT_EQ(system.told,
                  c.status == 42 ? std::vector<std::string>{} : std::vector<std::string>{"tapcheck: " + advice});
        // Comparing the whole vector rules out a look at CommonControls as well as a second look
        // at the program.
        EXPECT_EQ(system.looked, std::vector<NeededFile>{NeededFile::Program});
    }
}

// What tapwell says of the desktop shows between the files and the start,
// line by line and with its control characters escaped; a file that is not
// right ends the check before tapwell is asked anything.
TEST(ProgramCheck, TheDesktopReportShowsAfterTheFilesAndBeforeTheStart) {
    const std::string files = "\nFile (tapwell): Found\n\nPlease Wait...\n\nSize of tapwell is 70000 bytes: Correct\n";
    FakeProgramCheckSystem system;
    system.files[NeededFile::Program] = FileLook{70000, true};
    // Two lines with one newline between them and none at the end. In the output each gets a
    // newline before and after it, and the single byte \x1b becomes the four characters \\x1b, so
    // the terminal does not act on the [2J behind it.
    system.report =
        "session: Wayland (WAYLAND_DISPLAY=wayland-1\x1b[2J), desktop sway\ninput: wlroots (Wayland): no POS";
    int status = 0;
    const std::string said = RunChecked(system, status, LinuxProgramCheck());
    // Cut from the first "\nFile" on, which drops the opening text; the Linux test above compares
    // that in full.
    EXPECT_EQ(said.substr(said.find("\nFile")), files +
                                                    "\nsession: Wayland (WAYLAND_DISPLAY=wayland-1\\x1b[2J), desktop "
                                                    "sway\n\ninput: wlroots (Wayland): no POS\n");
    EXPECT_EQ(system.reportsAsked, 1);
    EXPECT_EQ(system.starts, 1);
    EXPECT_EQ(status, 42);

    // A second fake, so its counters start at zero. status still holds 42 from the first run, so
    // the 1 below has to come from this one.
    FakeProgramCheckSystem broken;
    broken.files[NeededFile::Program] = FileLook{12, false};
    broken.report = "session: X11";
    // The returned text is dropped on purpose: only the status and the count of reports matter
    // here.
    RunChecked(broken, status, LinuxProgramCheck());
    EXPECT_EQ(broken.reportsAsked, 0);
    EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace tapwell
