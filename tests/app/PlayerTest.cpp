// The player without a window, in virtual time over the fake desktop: the
// schedule it prints, how often it plays, what it refuses before anything
// runs, and that the user's settings file stays as it was.
#include "app/Player.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/PlayDialogs.h"
#include "helpers/OutputLines.h"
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
    int PlayFile(const std::string& settings, PlayRequest request, bool slowPointer = false,
                 bool pauseOnTerminal = false) {
        m_home.Write("Settings.ini", settings);
        if (request.settings.empty()) request.settings = (m_home / "Settings.ini").string();
        return Play(std::move(request), slowPointer, pauseOnTerminal);
    }
    int Play(PlayRequest request, bool slowPointer = false, bool pauseOnTerminal = false) {
        Player player(std::move(request), m_home / "Default.ini");
        const int prepared = player.Prepare(m_err);
        if (prepared != Player::kFinished) return prepared;
        m_private = player.PrivateFolder();
        FakeDesktop& desktop = slowPointer ? m_slowDesktop : m_desktop;
        Player::Hooks hooks;
        hooks.ended = [this] {
            // The table the run saved at its start went to the private copy.
            m_privateCopyAtEnd = TempRead(m_private / "Settings.ini");
            m_privateModeAtEnd = std::filesystem::status(m_private).permissions();
        };
        hooks.pauseOnTerminal = pauseOnTerminal;
        return player.Play(TapwellServices{desktop, m_loop, m_dialogs, m_shell, m_system, m_autostart}, m_out, m_err,
                           hooks);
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
    std::filesystem::perms m_privateModeAtEnd = std::filesystem::perms::unknown;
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
              "step,planned_s,actual_s,lateness_ms,x,y,button,clicks,typed,clicked_x,clicked_y,paused_ms\n"
              "1,1.500000,1.502000,2.000,100,200,left,1,0,100,200,0.000\n"
              "2,1.502000,1.504000,2.000,300,400,right,2,0,300,400,0.000\n"
              "2,1.504000,1.506000,2.000,300,400,right,2,0,300,400,0.000\n"
              "3,3.506000,3.508000,2.000,500,600,left,1,3,500,600,0.000\n");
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
    // Nobody else could look into its folder: the copy holds the texts to type.
    EXPECT_EQ(m_privateModeAtEnd, std::filesystem::perms::owner_all);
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

TEST_F(PlayerTest, AReportThatCannotBeWrittenIsSaidWithItsReasonAndNothingPlays) {
    struct ReportCase {
        const char* what;
        std::string report;
        std::string reason;
    };
    const ReportCase cases[] = {
        {"a folder that is not there", (m_home / "no" / "such" / "r.csv").string(), "No such file or directory"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_err.str("");
        m_out.str("");
        PlayRequest request = DryRun();
        request.report = c.report;
        EXPECT_EQ(PlayFile(ThreeSteps(), request), Player::kFailed);
        EXPECT_EQ(m_err.str(), "tapwell: The report file " + c.report + " cannot be written (" + c.reason +
                                   "): nothing was played.\n");
        EXPECT_EQ(m_out.str(), "");
        EXPECT_EQ(m_desktop.Log(), std::vector<std::string>{});
    }
}

TEST_F(PlayerTest, WithARandomOffsetTheLinesAndTheReportSayWhereTheClickWentBesideWhereItAimed) {
    PlayRequest request = DryRun();
    request.report = (m_home / "report.csv").string();
    EXPECT_EQ(PlayFile(ThreeSteps() + "JitterPixels=20\r\n", request), 0) << m_err.str();
    // Where the pointer was sent for each action's clicks.
    std::vector<std::string> sent;
    for (const std::string& entry : m_desktop.Log()) {
        if (entry.rfind("set ", 0) == 0) sent.push_back(entry.substr(4));
    }
    const std::vector<std::string> aimed = {"100,200", "300,400", "300,400", "500,600"};
    ASSERT_EQ(sent.size(), aimed.size());
    const std::vector<std::string> lines = test::OutputLines(m_out.str());
    const std::vector<std::string> rows = test::OutputLines(m_home.Read("report.csv"));
    ASSERT_EQ(lines.size(), aimed.size() + 1) << m_out.str();
    ASSERT_EQ(rows.size(), aimed.size() + 1) << m_home.Read("report.csv");
    int moved = 0;
    for (std::size_t i = 0; i < aimed.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        std::smatch m;
        ASSERT_TRUE(
            std::regex_search(lines[i], m, std::regex(R"(  \((-?\d+),(-?\d+)\)(?: planned \((\d+,\d+)\))?  )")));
        const std::string clicked = std::string(m[1]) + "," + std::string(m[2]);
        EXPECT_EQ(clicked, sent[i]);
        // The planned place shows beside it whenever the click went elsewhere.
        EXPECT_EQ(m[3].matched ? std::string(m[3]) : clicked, aimed[i]);
        const int dx = std::stoi(m[1]) - std::stoi(aimed[i].substr(0, 3));
        const int dy = std::stoi(m[2]) - std::stoi(aimed[i].substr(4));
        EXPECT_LE(dx * dx + dy * dy, 20 * 20);
        moved += clicked != aimed[i] ? 1 : 0;
        // The report keeps x and y as the step holds them and adds where the click went.
        EXPECT_NE(rows[i + 1].find("," + aimed[i] + ","), std::string::npos) << rows[i + 1];
        EXPECT_NE(rows[i + 1].find("," + clicked + ",0.000"), std::string::npos) << rows[i + 1];
    }
    EXPECT_GT(moved, 0) << "no action was moved by the offset";
}

struct PauseCase {
    const char* what;
    std::vector<std::pair<Milliseconds, std::function<void(FakeDesktop&)>>> keys;
};

TEST_F(PlayerTest, WithoutATerminalF6HoldsTheRunUntilF6AgainAndThePauseIsNoLateness) {
    const auto press = [](FakeDesktop& d) { d.PressKey(kVkF6); };
    const auto release = [](FakeDesktop& d) { d.ReleaseKey(kVkF6); };
    const auto tap = [](FakeDesktop& d) { d.TapKey(kVkF6); };
    // F6 during the first step's 1.5 s wait, and again at 3.05 s; a key held
    // from the press that paused does not end the pause.
    const PauseCase cases[] = {
        {"tapped twice", {{1050ms, tap}, {3050ms, tap}}},
        {"held, then tapped", {{1050ms, press}, {1700ms, release}, {3050ms, tap}}},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_out.str("");
        m_err.str("");
        for (const auto& [at, key] : c.keys) {
            m_loop.After(at, [this, key] { key(m_slowDesktop); });
        }
        EXPECT_EQ(PlayFile(ThreeSteps(), PlayRequest{}, true), 0);
        const std::vector<std::string> lines = test::OutputLines(m_out.str());
        ASSERT_EQ(lines.size(), 5u) << m_out.str();
        // The click came after the second F6; the time held is not lateness.
        EXPECT_TRUE(std::regex_match(
            lines[0],
            std::regex(
                R"(step 1  planned 1\.500 s  actual 3\.0[5-9]\d s  late 2\.0 ms  paused 1\.5\d\d s  \(100,200\)  left  1 click)")))
            << lines[0];
        EXPECT_TRUE(std::regex_match(
            lines[4],
            std::regex(
                R"(4 actions, 6 clicks, total 6\.\d{3} s, paused 1\.9\d\d s, lateness p50 2\.0 ms, p99 2\.0 ms, max 2\.0 ms)")))
            << lines[4];
        EXPECT_EQ(m_err.str(), std::string(PlayDialogs::kWaitForF6) + "\n");
        // No box was shown: nobody could answer it.
        EXPECT_EQ(m_dialogs.Log(), std::vector<std::string>{});
    }
}

TEST_F(PlayerTest, EscapeEndsAPauseHeldUntilF6) {
    m_loop.After(1050ms, [this] { m_desktop.TapKey(kVkF6); });
    m_loop.After(2000ms, [this] { m_desktop.TapKey(kVkEscape); });
    EXPECT_EQ(PlayFile(ThreeSteps(), PlayRequest{}), Player::kStopped);
    EXPECT_TRUE(
        std::regex_match(m_out.str(), std::regex(R"(0 actions, 0 clicks, total 2\.\d{3} s, paused 0\.9\d\d s\n)")))
        << m_out.str();
    EXPECT_EQ(m_desktop.LeftClicks() + m_desktop.RightClicks(), 0);
}

TEST_F(PlayerTest, OnATerminalThePauseIsTheBoxesOwnAndIsTimedApart) {
    // The terminal's box holds the pause for 2 s (Enter then).
    m_dialogs.QueueAnswer(DialogAnswer::Ok, 2000ms);
    m_loop.After(1350ms, [this] { m_slowDesktop.TapKey(kVkF6); });
    EXPECT_EQ(PlayFile(ThreeSteps(), PlayRequest{}, true, true), 0);
    const std::vector<std::string> lines = test::OutputLines(m_out.str());
    ASSERT_EQ(lines.size(), 5u) << m_out.str();
    // Paused from 1.4 s (the F6 poll's tick) to 3.4 s: 1.9 s of it after the
    // first step's deadline.
    EXPECT_EQ(lines[0],
              "step 1  planned 1.500 s  actual 3.402 s  late 2.0 ms  paused 1.900 s  (100,200)  left  1 click");
    EXPECT_NE(lines[4].find(", paused 2.000 s, lateness p50 2.0 ms, p99 2.0 ms, max 2.0 ms"), std::string::npos)
        << lines[4];
    EXPECT_EQ(m_dialogs.Log().size(), 1u);
    EXPECT_EQ(m_err.str(), "");
}

struct CommandCase {
    const char* what;
    std::vector<std::pair<Milliseconds, std::string>> lines;  // what another process sends, and when
    bool taken;                                               // what the player says of each
    int status;
    std::string out;  // a regular expression
    std::string err;
};

// tapwell --stop and --pause reach the player as Escape and F6 do.
TEST_F(PlayerTest, CommandsFromOutsideActAsTheirKeysDo) {
    const std::string wait = std::string(PlayDialogs::kWaitForF6) + "\n";
    // clang-format off
    const CommandCase cases[] = {
        {"stop in the first wait", {{500ms, "stop"}}, true, Player::kStopped,
         R"(0 actions, 0 clicks, total 0\.500 s\n)", "tapwell: Stopped by Escape.\n"},
        {"pause, then pause again", {{1050ms, "pause"}, {3050ms, "pause"}}, true, Player::kFinished,
         R"(step 1  planned 1\.500 s  actual 3\.\d{3} s  late -?\d+\.\d ms  paused 1\.\d{3} s  \(100,200\)  left  1 click\n(.*\n){3}4 actions, 6 clicks, total .*, paused 1\.\d{3} s, .*\n)", wait},
        {"a stop ends the pause too", {{1050ms, "pause"}, {2000ms, "stop"}}, true, Player::kStopped,
         R"(0 actions, 0 clicks, total 2\.\d{3} s, paused 0\.9\d\d s\n)", wait + "tapwell: Stopped by Escape.\n"},
        {"no command", {{500ms, "halt"}, {600ms, ""}}, false, Player::kFinished,
         R"((.*\n){4}4 actions, 6 clicks, total 4\.500 s, lateness .*\n)", ""},
    };
    // clang-format on
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_out.str("");
        m_err.str("");
        m_home.Write("Settings.ini", ThreeSteps());
        PlayRequest request;
        request.settings = (m_home / "Settings.ini").string();
        Player player(request, m_home / "Default.ini");
        ASSERT_EQ(player.Prepare(m_err), Player::kFinished);
        // A loop and a desktop of each case's own: what one case left queued never runs in the next.
        VirtualEventLoop loop;
        FakeDesktop desktop;
        ScriptedDialogs dialogs{&loop};
        std::vector<bool> taken;
        for (const auto& [at, line] : c.lines) {
            loop.After(at, [&player, &taken, line = line] { taken.push_back(player.CommandFromOutside(line)); });
        }
        // A command that went unheard would hold a pause for ever: the run ends here instead, with a status no
        // case expects.
        constexpr int kBound = 99;
        loop.After(60s, [&player] { player.Interrupt("the test's bound", kBound); });
        EXPECT_EQ(player.Play(TapwellServices{desktop, loop, dialogs, m_shell, m_system, m_autostart}, m_out, m_err),
                  c.status);
        EXPECT_EQ(taken, std::vector<bool>(c.lines.size(), c.taken));
        EXPECT_TRUE(std::regex_match(m_out.str(), std::regex(c.out))) << m_out.str();
        EXPECT_EQ(m_err.str(), c.err);
        // Nothing plays any more: nothing takes a command.
        EXPECT_FALSE(player.CommandFromOutside("stop"));
    }
}

TEST_F(PlayerTest, AnInterruptionFromOutsideEndsTheRunAsEscapeDoesWithItsOwnStatus) {
    m_home.Write("Settings.ini", ThreeSteps());
    PlayRequest request;
    request.settings = (m_home / "Settings.ini").string();
    std::filesystem::path folder;
    {
        Player player(request, m_home / "Default.ini");
        ASSERT_EQ(player.Prepare(m_err), Player::kFinished);
        folder = player.PrivateFolder();
        // In the third step's wait, after three actions.
        m_loop.After(2500ms, [&player] { player.Interrupt("SIGTERM", 143); });
        EXPECT_EQ(
            player.Play(TapwellServices{m_desktop, m_loop, m_dialogs, m_shell, m_system, m_autostart}, m_out, m_err),
            143);
        EXPECT_TRUE(std::filesystem::exists(folder));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    const std::vector<std::string> lines = test::OutputLines(m_out.str());
    ASSERT_EQ(lines.size(), 4u) << m_out.str();
    EXPECT_EQ(lines[3].rfind("3 actions, 5 clicks, total 2.500 s, lateness p50 ", 0), 0u) << lines[3];
    EXPECT_EQ(m_err.str(), "tapwell: Stopped by SIGTERM.\n");
    EXPECT_EQ(m_desktop.LeftClicks(), 1);
}

}  // namespace
}  // namespace tapwell

namespace tapwell {
namespace {

constexpr const char* kHeaderLine =
    "step,planned_s,actual_s,lateness_ms,x,y,button,clicks,typed,clicked_x,clicked_y,paused_ms\n";

TEST_F(PlayerTest, AReportThatWouldWriteOverTheSettingsOrAnyOtherFileIsRefusedAndLeftAlone) {
    struct Case {
        const char* what;
        std::function<std::string()> make;  // makes the report's name
        std::string reason;
    };
    const std::filesystem::path settings = m_home / "Settings.ini";
    const Case cases[] = {
        {"the settings file itself", [&] { return settings.string(); }, "is the settings file being played"},
        {"a link to it",
         [&] {
             std::filesystem::create_symlink(settings, m_home / "link.csv");
             return (m_home / "link.csv").string();
         },
         "is the settings file being played"},
        {"another name of it",
         [&] {
             std::filesystem::create_hard_link(settings, m_home / "hard.csv");
             return (m_home / "hard.csv").string();
         },
         "is the settings file being played"},
        {"the same file by a longer way", [&] { return (m_home / "." / "Settings.ini").string(); },
         "is the settings file being played"},
        {"another settings file",
         [&] {
             m_home.Write("Other.ini", ThreeSteps());
             return (m_home / "Other.ini").string();
         },
         "holds something other than a report of this player"},
        {"a file whose first line is almost the header",
         [&] {
             m_home.Write("near.csv", std::string(kHeaderLine).substr(0, 40) + "\nmine\n");
             return (m_home / "near.csv").string();
         },
         "holds something other than a report of this player"},
        {"a device", [] { return std::string("/dev/full"); }, "is no regular file"},
        {"a folder", [&] { return m_home.Path().string(); }, "is no regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"link.csv", "hard.csv", "Other.ini", "near.csv"})
            std::filesystem::remove(m_home / name);
        m_err.str("");
        m_out.str("");
        m_home.Write("Settings.ini", ThreeSteps());
        PlayRequest request = DryRun();
        request.settings = settings.string();
        request.report = c.make();
        const std::string before = std::filesystem::is_regular_file(request.report) ? TempRead(request.report) : "";
        EXPECT_EQ(Play(request), Player::kFailed);
        EXPECT_EQ(m_err.str(), "tapwell: The report file " + request.report + " " + c.reason +
                                   "; it was left as it was: nothing was played.\n");
        EXPECT_EQ(m_out.str(), "");
        EXPECT_EQ(m_desktop.Log(), std::vector<std::string>{});
        EXPECT_EQ(m_home.Read("Settings.ini"), ThreeSteps());
        if (std::filesystem::is_regular_file(request.report)) {
            EXPECT_EQ(TempRead(request.report), before);
        }
    }
}

TEST_F(PlayerTest, AReportMayBeNewEmptyOrAnEarlierReportWhichItReplaces) {
    const std::string earlier = std::string(kHeaderLine) + "1,0,0,0,1,1,left,1,0,1,1,0.000\n";
    for (const std::string& start : {std::string("new"), std::string(), earlier}) {
        SCOPED_TRACE(start);
        std::filesystem::remove(m_home / "r.csv");
        if (start != "new") m_home.Write("r.csv", start);
        m_out.str("");
        PlayRequest request = DryRun();
        request.report = (m_home / "r.csv").string();
        EXPECT_EQ(PlayFile(ThreeSteps(), request), Player::kFinished) << m_err.str();
        const std::string report = m_home.Read("r.csv");
        EXPECT_EQ(report.rfind(kHeaderLine, 0), 0u) << report;
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 5) << report;
    }
}

TEST_F(PlayerTest, AnEarlierLongerReportLeavesNoTailBehind) {
    std::string earlier = kHeaderLine;
    for (int i = 0; i < 50; ++i) earlier += "9,9.000000,9.000000,0.000,1,1,left,1,0,1,1,0.000\n";
    m_home.Write("r.csv", earlier);
    PlayRequest request = DryRun();
    request.report = (m_home / "r.csv").string();
    EXPECT_EQ(PlayFile(ThreeSteps(), request), Player::kFinished) << m_err.str();
    const std::string report = m_home.Read("r.csv");
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 5) << report;
    EXPECT_EQ(report.find("9,9.0"), std::string::npos) << report;
}

TEST_F(PlayerTest, AStepWhoseLoopCountIsNoNumberEndsADryRunAtTheBoundWithAMessage) {
    // Step 2 has no wait and repeats until Escape: virtual time stays where it is.
    std::string stored = ThreeSteps();
    stored.replace(stored.find("[L]\r\n0=0\r\n1=1"), 14, "[L]\r\n0=0\r\n1=x");
    PlayRequest request = DryRun();
    request.maxActions = 40;
    EXPECT_EQ(PlayFile(stored, request), Player::kFinished);
    const std::vector<std::string> lines = test::OutputLines(m_out.str());
    ASSERT_EQ(lines.size(), 41u) << m_out.str();
    EXPECT_EQ(lines[39], "step 2  1.500 s  (300,400)  right  2 clicks");
    EXPECT_EQ(lines[40].rfind("40 actions, 79 clicks, total 1.500 s (dry run", 0), 0u) << lines[40];
    EXPECT_EQ(m_err.str(),
              "tapwell: Step 2 repeats until Escape (its loop count 'x' is no number): the dry run ends after 40 "
              "actions.\n"
              "tapwell: Ended after 40 actions, the most --max-actions allows.\n");
}

TEST_F(PlayerTest, ManyLoopsEndAtTheBoundAndADryRunHasOneByDefault) {
    PlayRequest request = DryRun();
    request.loops = 2147483647;
    request.maxActions = 10;
    EXPECT_EQ(PlayFile(ThreeSteps(), request), Player::kFinished);
    EXPECT_EQ(test::OutputLines(m_out.str()).size(), 11u) << m_out.str();
    EXPECT_NE(m_out.str().find("10 actions, "), std::string::npos) << m_out.str();
    EXPECT_EQ(m_err.str(), "tapwell: Ended after 10 actions, the most --max-actions allows.\n");
    EXPECT_EQ(Player::kDryRunMaxActions, 1000000u);
}

TEST_F(PlayerTest, TheBoundEndsARealRunTooAndNoActionPastItIsTold) {
    PlayRequest request;
    request.loops = 5;
    request.maxActions = 6;
    EXPECT_EQ(PlayFile(ThreeSteps(), request), Player::kFinished);
    EXPECT_NE(m_out.str().find("6 actions, 9 clicks"), std::string::npos) << m_out.str();
    EXPECT_EQ(m_err.str(), "tapwell: Ended after 6 actions, the most --max-actions allows.\n");
    // A run shorter than its bound is not said to have met it.
    m_out.str("");
    m_err.str("");
    request.loops = 1;
    request.maxActions = 5;
    EXPECT_EQ(PlayFile(ThreeSteps(), request), Player::kFinished);
    EXPECT_EQ(m_err.str(), "");
}

TEST_F(PlayerTest, FileNamesReachTheTerminalWithTheirControlCharactersEscaped) {
    const std::string name = (m_home / "a\x1b]0;owned\x07.ini").string();
    PlayRequest request;
    request.settings = name;
    EXPECT_EQ(Play(request), Player::kBadInput);
    EXPECT_EQ(m_err.str().find('\x1b'), std::string::npos) << m_err.str();
    EXPECT_NE(m_err.str().find("a\\x1b]0;owned\\x07.ini: nothing was played"), std::string::npos) << m_err.str();

    m_err.str("");
    request = DryRun();
    request.report = (m_home /
                      "r\x9b"
                      "2J.csv")
                         .string();  // the 8-bit CSI, as a lone byte
    m_home.Write(std::string("r\x9b") + "2J.csv", "not a report\n");
    EXPECT_EQ(PlayFile(ThreeSteps(), request), Player::kFailed);
    EXPECT_NE(m_err.str().find("r\\x9b2J.csv holds something other"), std::string::npos) << m_err.str();
}

// A process id that no process has any more: a child that has ended and been reaped.
long GonePid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return static_cast<long>(child);
}

TEST_F(PlayerTest, PrivateCopiesOfPlayersThatNoLongerRunAreRemovedAndNoOtherFolder) {
    const std::filesystem::path temp = m_home / "tmp";
    const std::string gone = std::to_string(GonePid());
    const std::string own = std::to_string(getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {"tapwell-play-" + gone + "-123", true},
        {"tapwell-play-1-123", false},  // init runs (and may not be signalled)
        {"tapwell-play-" + own + "-5", false},
        {"tapwell-play-" + gone, false},
        {"tapwell-play-" + gone + "-12x", false},
        {"tapwell-player-" + gone + "-1", false},
        {"other-" + gone + "-1", false},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(temp / c.name);
        std::ofstream(temp / c.name / "Settings.ini") << "[X]\n0=1\n";
    }
    // A link by such a name is no folder of a player's: neither it nor what it leads to goes.
    std::filesystem::create_directories(m_home / "kept");
    std::filesystem::create_directory_symlink(m_home / "kept", temp / ("tapwell-play-" + gone + "-9"));
    // A file by such a name is no folder either.
    std::ofstream(temp / ("tapwell-play-" + gone + "-8")) << "x";

    // The player cleans at its start, in the temporary folder it uses.
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    setenv("TMPDIR", temp.c_str(), 1);
    const int status = PlayFile(ThreeSteps(), DryRun());
    if (before) {
        setenv("TMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    EXPECT_EQ(status, Player::kFinished);
    EXPECT_EQ(m_private.parent_path(), temp);
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(temp / c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(temp / ("tapwell-play-" + gone + "-9")));
    EXPECT_TRUE(std::filesystem::exists(m_home / "kept"));
    EXPECT_TRUE(std::filesystem::exists(temp / ("tapwell-play-" + gone + "-8")));
    // Its own name tells its process id.
    EXPECT_EQ(m_private.filename().string().rfind("tapwell-play-" + own + "-", 0), 0u) << m_private;
}

}  // namespace
}  // namespace tapwell
