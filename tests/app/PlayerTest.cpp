// The player without a window, in virtual time over the fake desktop: the
// schedule it prints, how often it plays, what it refuses before anything
// runs, and that the user's settings file stays as it was.
#include "app/Player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/TempFolder.h"
#include "platform/fake/FakeAutostart.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeSystemInfo.h"
#include "platform/fake/RecordingShell.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/fake/VirtualEventLoop.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;

// Three steps: 1.5 s then a left click; no wait, two right clicks, and once
// more (loop count 1); 2 s, a left click and "ab{ENTER}" typed (3 strokes).
std::string ThreeSteps(const std::string& loop = "no") {
    return "[StepCount]\r\n#=3\r\n"
           "[Clicks]\r\nTotal#=7\r\n"
           "[X]\r\n0=100\r\n1=300\r\n2=500\r\n"
           "[Y]\r\n0=200\r\n1=400\r\n2=600\r\n"
           "[MIN]\r\n0=0\r\n1=0\r\n2=0\r\n"
           "[SEC]\r\n0=1.5\r\n1=0\r\n2=2\r\n"
           "[#]\r\n0=1\r\n1=2\r\n2=1\r\n"
           "[L]\r\n0=0\r\n1=1\r\n2=0\r\n"
           "[RLClick]\r\n0=0\r\n1=1\r\n2=0\r\n"
           "[TextSendEnabled]\r\n0=0\r\n1=0\r\n2=1\r\n"
           "[TextType]\r\n2=ab{ENTER}\r\n"
           "[Time]\r\nX=10\r\nY=20\r\nMIN=0\r\nSEC=3\r\n#=2\r\n"
           "[FORM]\r\nLoop=" +
           loop + "\r\nStartMin=0\r\nMouseSaver=0\r\n";
}

// A desktop whose pointer placing takes 2 ms of virtual time: every action
// then begins 2 ms after its deadline.
class SlowPointerDesktop : public FakeDesktop {
public:
    explicit SlowPointerDesktop(VirtualEventLoop& loop) : m_loop(loop) {}
    bool SetCursorPos(std::int32_t x, std::int32_t y) override {
        m_loop.Spend(2ms);
        return FakeDesktop::SetCursorPos(x, y);
    }

private:
    VirtualEventLoop& m_loop;
};

class PlayerTest : public ::testing::Test {
protected:
    // Plays `settings` as Settings.ini with the command line's options; the exit status.
    int PlayFile(const std::string& settings, PlayRequest request, bool slowPointer = false) {
        m_home.Write("Settings.ini", settings);
        if (request.settings.empty()) request.settings = (m_home / "Settings.ini").string();
        return Play(std::move(request), slowPointer);
    }
    int Play(PlayRequest request, bool slowPointer = false) {
        Player player(std::move(request), m_home / "Default.ini");
        const int prepared = player.Prepare(m_err);
        if (prepared != Player::kFinished) return prepared;
        m_private = player.PrivateFolder();
        FakeDesktop& desktop = slowPointer ? m_slowDesktop : m_desktop;
        const int status = player.Play(TapwellServices{desktop, m_loop, m_dialogs, m_shell, m_system, m_autostart},
                                       m_out, m_err, Player::Hooks{{}, [this] {
                                                                       // The table the run saved at its start went to
                                                                       // the private copy.
                                                                       m_privateCopyAtEnd =
                                                                           TempRead(m_private / "Settings.ini");
                                                                   }});
        return status;
    }
    static std::string TempRead(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static PlayRequest DryRun() {
        PlayRequest request;
        request.dryRun = true;
        return request;
    }

    test::TempFolder m_home;
    VirtualEventLoop m_loop;
    FakeDesktop m_desktop;
    SlowPointerDesktop m_slowDesktop{m_loop};
    ScriptedDialogs m_dialogs{&m_loop};
    RecordingShell m_shell;
    FakeSystemInfo m_system;
    FakeAutostart m_autostart;
    std::ostringstream m_out;
    std::ostringstream m_err;
    std::filesystem::path m_private;
    std::string m_privateCopyAtEnd;
};

TEST_F(PlayerTest, DryRunPrintsWhenEachActionWouldHappen) {
    EXPECT_EQ(PlayFile(ThreeSteps(), DryRun()), 0);
    // The second step acts as soon as the first has clicked, and once more
    // for its loop count; the third waits 2 s from then. The run ends as
    // the window's does, one second after its last action.
    EXPECT_EQ(m_out.str(),
              "step 1  1.500 s  (100,200)  left  1 click\n"
              "step 2  1.500 s  (300,400)  right  2 clicks\n"
              "step 2  1.500 s  (300,400)  right  2 clicks\n"
              "step 3  3.500 s  (500,600)  left  1 click  typed 3 characters\n"
              "4 actions, 6 clicks, total 4.500 s (dry run: nothing was clicked)\n");
    EXPECT_EQ(m_err.str(), "");
    // It ran over the fake desktop: the clicks and the typing went there.
    EXPECT_EQ(m_desktop.LeftClicks(), 2);
    EXPECT_EQ(m_desktop.RightClicks(), 4);
    EXPECT_EQ(m_dialogs.Log(), std::vector<std::string>{});
}

TEST_F(PlayerTest, LoopsPlaysTheTableThatManyTimesInAll) {
    PlayRequest request = DryRun();
    request.loops = 2;
    EXPECT_EQ(PlayFile(ThreeSteps(), request), 0);
    // The second pass follows the first as LOOP's passes do: its first wait
    // counts from the last action of the first.
    EXPECT_EQ(m_out.str(),
              "step 1  1.500 s  (100,200)  left  1 click\n"
              "step 2  1.500 s  (300,400)  right  2 clicks\n"
              "step 2  1.500 s  (300,400)  right  2 clicks\n"
              "step 3  3.500 s  (500,600)  left  1 click  typed 3 characters\n"
              "step 1  5.000 s  (100,200)  left  1 click\n"
              "step 2  5.000 s  (300,400)  right  2 clicks\n"
              "step 2  5.000 s  (300,400)  right  2 clicks\n"
              "step 3  7.000 s  (500,600)  left  1 click  typed 3 characters\n"
              "8 actions, 12 clicks, total 8.000 s (dry run: nothing was clicked)\n");
}

TEST_F(PlayerTest, LoopsEndsALoopingTableToo) {
    PlayRequest request = DryRun();
    request.loops = 1;
    EXPECT_EQ(PlayFile(ThreeSteps("yes"), request), 0);
    EXPECT_EQ(m_out.str().find("LOOP"), std::string::npos) << m_out.str();
    EXPECT_NE(m_out.str().find("4 actions, 6 clicks, total 4.500 s"), std::string::npos) << m_out.str();
}

TEST_F(PlayerTest, DryRunOfALoopingTableShowsOnePassAndSaysItRepeats) {
    EXPECT_EQ(PlayFile(ThreeSteps("yes"), DryRun()), 0);
    const std::string out = m_out.str();
    EXPECT_NE(out.find("step 3  3.500 s"), std::string::npos) << out;
    EXPECT_EQ(out.find("step 1  5.000 s"), std::string::npos) << out;
    EXPECT_NE(out.find("LOOP is on: the table repeats until Escape; one pass is shown.\n"
                       "4 actions, 6 clicks, total 4.500 s (dry run: nothing was clicked)\n"),
              std::string::npos)
        << out;
}

TEST_F(PlayerTest, SinglePlaysTheSingleClickJob) {
    PlayRequest request = DryRun();
    request.single = true;
    request.loops = 3;
    EXPECT_EQ(PlayFile(ThreeSteps(), request), 0);
    // Every 3 s, two left clicks at the job's place; the job's run ends at once.
    EXPECT_EQ(m_out.str(),
              "job  3.000 s  (10,20)  left  2 clicks\n"
              "job  6.000 s  (10,20)  left  2 clicks\n"
              "job  9.000 s  (10,20)  left  2 clicks\n"
              "3 actions, 6 clicks, total 9.000 s (dry run: nothing was clicked)\n");
    EXPECT_EQ(m_desktop.LeftClicks(), 6);
    EXPECT_EQ(m_desktop.RightClicks(), 0);
}

TEST_F(PlayerTest, PlayLinesShowPlannedActualAndLatenessAndTheSummaryItsPercentiles) {
    PlayRequest request;
    request.report = (m_home / "report.csv").string();
    EXPECT_EQ(PlayFile(ThreeSteps(), request, true), 0);
    // Each placing of the pointer takes 2 ms: each action is 2 ms late, and
    // the next wait counts from the end of that action.
    EXPECT_EQ(m_out.str(),
              "step 1  planned 1.500 s  actual 1.502 s  late 2.0 ms  (100,200)  left  1 click\n"
              "step 2  planned 1.502 s  actual 1.504 s  late 2.0 ms  (300,400)  right  2 clicks\n"
              "step 2  planned 1.504 s  actual 1.506 s  late 2.0 ms  (300,400)  right  2 clicks\n"
              "step 3  planned 3.506 s  actual 3.508 s  late 2.0 ms  (500,600)  left  1 click  typed 3 characters\n"
              "4 actions, 6 clicks, total 4.508 s, lateness p50 2.0 ms, p99 2.0 ms, max 2.0 ms\n");
    EXPECT_EQ(m_home.Read("report.csv"),
              "step,planned_s,actual_s,lateness_ms,x,y,button,clicks,typed\n"
              "1,1.500000,1.502000,2.000,100,200,left,1,0\n"
              "2,1.502000,1.504000,2.000,300,400,right,2,0\n"
              "2,1.504000,1.506000,2.000,300,400,right,2,0\n"
              "3,3.506000,3.508000,2.000,500,600,left,1,3\n");
}

TEST_F(PlayerTest, AStepWhoseWaitIsNoNumberActsAtOnceAndIsPlannedForThen) {
    // The window's run skips the wait it cannot compute; the step is not
    // late by the previous step's wait.
    std::string stored = ThreeSteps();
    stored.replace(stored.find("1=0\r\n2=2"), 3, "1=abc");
    EXPECT_EQ(PlayFile(stored, PlayRequest{}, true), 0);
    const std::string out = m_out.str();
    EXPECT_NE(out.find("step 2  planned 1.502 s  actual 1.504 s  late 2.0 ms  (300,400)  right  2 clicks\n"),
              std::string::npos)
        << out;
}

TEST_F(PlayerTest, TheUsersFileStaysAsItWasWhileTheRunSavesIntoAPrivateCopy) {
    // Not as the program would write it (blanks around a value are dropped
    // on reading, and a save writes the value bare): a save shows in the bytes.
    std::string stored = ThreeSteps();
    stored.replace(stored.find("0=100"), 5, "0=  100  ");
    EXPECT_EQ(PlayFile(stored, DryRun()), 0);
    EXPECT_EQ(m_home.Read("Settings.ini"), stored);
    // The engine did write: the table saved at START is in the copy.
    EXPECT_NE(m_privateCopyAtEnd, stored);
    EXPECT_NE(m_privateCopyAtEnd.find("[X]\r\n0=100\r\n"), std::string::npos) << m_privateCopyAtEnd;
    // And the copy is gone with the player.
    EXPECT_FALSE(m_private.empty());
    EXPECT_FALSE(std::filesystem::exists(m_private));
}

TEST_F(PlayerTest, AJobThatFailsEndsWithStatus1AndSaysSo) {
    // The window's START would run it, and its click count stops it with an error.
    std::string stored = ThreeSteps();
    stored.replace(stored.find("#=2\r\n[FORM]"), 3, "#=x");
    PlayRequest request = DryRun();
    request.single = true;
    EXPECT_EQ(PlayFile(stored, request), Player::kFailed);
    EXPECT_EQ(m_out.str(), "0 actions, 0 clicks, total 3.000 s (dry run: nothing was clicked)\n");
    EXPECT_NE(m_err.str().find("tapwell: The run ended with an error.\n"), std::string::npos) << m_err.str();
    // The error step's own box, as the window shows it.
    EXPECT_EQ(m_dialogs.Requests().size(), 1u);
}

struct RefusalCase {
    const char* what;
    std::string settings;  // "" for no file at all
    bool single;
    std::string report;    // relative to the home folder; "" for none
    std::string sentence;  // what the error output holds
};

TEST_F(PlayerTest, BadInputIsRefusedWithOneSentenceAndNothingRuns) {
    const std::string noSteps = "[StepCount]\r\n#=0\r\n[X]\r\n0=5\r\n[Y]\r\n0=5\r\n[SEC]\r\n0=1\r\n[#]\r\n0=1\r\n";
    const RefusalCase cases[] = {
        {"no settings file", "", false, "", "There is no settings file "},
        {"a step count of 0", noSteps, false, "", "has no steps to play (its step count is '0')"},
        {"no step count", "[X]\r\n0=5\r\n", false, "", "has no steps to play (its step count is '')"},
        {"a step count that is no number", "[StepCount]\r\n#=x\r\n", false, "", "its step count is 'x'"},
        {"a step count beyond the table", "[StepCount]\r\n#=40000\r\n", false, "", "its step count is '40000'"},
        {"a file without a single setting", "just words\r\n", false, "", "holds no settings"},
        {"a job without its place", "[Time]\r\nMIN=0\r\nSEC=1\r\n#=1\r\n", true, "",
         "lacks its X, Y, minutes or seconds"},
        {"a report that cannot be written", ThreeSteps(), false, "no/such/folder/r.csv",
         "cannot be written (No such file or directory)"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(m_home / "Settings.ini");
        m_err.str("");
        m_out.str("");
        m_desktop.ClearLog();
        if (!c.settings.empty()) m_home.Write("Settings.ini", c.settings);
        PlayRequest request;
        request.settings = (m_home / "Settings.ini").string();
        request.single = c.single;
        if (!c.report.empty()) request.report = (m_home / c.report).string();
        EXPECT_EQ(Play(request), Player::kBadInput);
        const std::string err = m_err.str();
        EXPECT_EQ(err.rfind("tapwell: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.sentence), std::string::npos) << err;
        EXPECT_NE(err.find(": nothing was played.\n"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(m_out.str(), "");
        EXPECT_EQ(m_desktop.Log(), std::vector<std::string>{});
    }
}

TEST_F(PlayerTest, WithoutASettingsOptionTheProgramsOwnFilePlays) {
    m_home.Write("Default.ini", ThreeSteps());
    EXPECT_EQ(Play(DryRun()), 0);
    EXPECT_NE(m_out.str().find("4 actions"), std::string::npos) << m_err.str();
}

TEST_F(PlayerTest, AStoppedRunEndsWith130AndStillSummarises) {
    // Escape during the first wait: nothing clicked.
    m_loop.After(500ms, [this] { m_desktop.TapKey(kVkEscape); });
    EXPECT_EQ(PlayFile(ThreeSteps(), PlayRequest{}), Player::kStopped);
    EXPECT_EQ(m_out.str(), "0 actions, 0 clicks, total 0.500 s\n");
    EXPECT_EQ(m_err.str(), "tapwell: Stopped by Escape.\n");
    EXPECT_EQ(m_desktop.LeftClicks() + m_desktop.RightClicks(), 0);
}

}  // namespace
}  // namespace tapwell
