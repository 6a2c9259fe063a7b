// Start-up and shut-down of the main window, against real files in a
// temporary folder.
#include <gtest/gtest.h>

#include <initializer_list>

#include "app/Lifecycle.h"
#include "app/StepEditor.h"
#include "app/WindowCallLog.h"
#include "common/Version.h"
#include "engine/MouseSaver.h"
#include "helpers/AsOtherUser.h"
#include "helpers/FifoGuard.h"
#include "options/ColourTheme.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsSeed.h"
#include "common/DataPaths.h"
#include "support/MakerSettings.h"

namespace tapwell::test {
namespace {

// Compared character for character with the logged message box, line break included.
const std::string kGreeting =
    "This is your first time running this program.\r\nIf you would like to review all the key features of this "
    "program, click 'YES'.";

// Runs start-up and shut-down of app over Settings.ini in folder. The dialogs object answers and
// records the boxes, and log records the calls made to the window. A test that needs a later start
// builds another Tapwell over the same folder, so what passes between the two goes through the
// file.
class LifecycleTest : public WindowLogFixture {
protected:
    LifecycleTest() {
        // The tutorial clears the first-run flag when it opens.
        log.onTutorial = [this] { app.Settings().WriteSetting("FORM", "FirstRun", "1"); };
    }

    // Ends each line with CR LF, as the files written at shut-down do. Section headers are passed
    // as lines of their own.
    void WriteSettings(std::initializer_list<std::string> lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        folder.Write("Settings.ini", text);
    }
    // Parses the file on disk anew at each call, so a check through File or Stored sees what was
    // really saved and not what app holds in memory.
    ProfileFile File() const { return ProfileFile::FromBytes(folder.Read("Settings.ini")); }
    std::string Stored(std::string_view section, std::string_view key) const { return File().Read(section, key); }

    void Load() { app.Life().FormLoad(); }
    // Keeps the order of a real close: the query step removes the keep-alive pages, then the
    // unload saves the settings. Tests about saving alone call FormUnload directly.
    void Close() {
        app.Life().FormQueryUnload();
        app.Life().FormUnload();
    }
    // Builds the log line of the question for the number of steps. The answer must come as the log
    // shows it: typed text in its own quotes, as in "\"3\"", but a cancelled box as the bare word
    // cancel.
    std::string AskSteps(const std::string& answer) const {
        return "input \"Set Steps for " + AppCaption() +
               "\" default \"10\" at 382,290: Please enter number of steps: -> " + answer;
    }
};

// No file and no sources for a first one: the load must stop after the message, with the state as
// it was constructed.
TEST_F(LifecycleTest, WithoutASettingsFileTheUserIsToldAndDesignValuesStay) {
    Load();
    // No answer was queued, so the dialogs object replies Ok by itself and marks the entry as
    // unscripted.
    EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{"message \"Tapwell\" Ok Information: " +
                                                       std::string(Lifecycle::kMissingFile) + " -> Ok (unscripted)"}));
    EXPECT_EQ(state.table->StepCountText(), "0");
    EXPECT_EQ(state.run->totalClicks, "0");
    // The design table has one empty row although its count text is 0; the two are separate until
    // a count is loaded or entered.
    EXPECT_EQ(state.table->RowCount(), 1);
    EXPECT_EQ(state.table->Row(0), Step{});
    // A default-constructed OptionMarks carries the design values, so the test follows them when
    // they change.
    const OptionMarks design;
    EXPECT_EQ(state.options->startMin, design.startMin);
    EXPECT_EQ(state.options->mouseSaver, design.mouseSaver);
    EXPECT_EQ(state.saver->delay, 60);
    EXPECT_TRUE(log.calls.empty());  // neither moved, coloured nor greeted
    // A start alone does not create the file; the first save does that.
    EXPECT_FALSE(std::filesystem::exists(folder / "Settings.ini"));
    EXPECT_TRUE(app.Life().IgnoredKeys().empty());
}

// Pins the whole file byte for byte, so a key that is added, dropped or moved at shut-down shows
// here. Action is written first and the check marks last, yet they stand together because they
// share the FORM section. The empty job still gets its five keys, while the table adds no section.
TEST_F(LifecycleTest, ClosingAfterAFirstStartWritesEveryShutDownKeyInOneFile) {
    Load();
    Close();
    // One batch in shut-down's order: ON TOP, the (empty) table, the job, the
    // texts, the counter, the count, then the five check marks.
    EXPECT_EQ(folder.Read("Settings.ini"),
              "[FORM]\r\nAction=0\r\nErrorLog=0\r\nSmoothPointer=0\r\nShowCount=0\r\nStartMin=1\r\nMouseSaver=1\r\n"
              "[Time]\r\nX=\r\nY=\r\nMIN=\r\nSEC=\r\n#=\r\n"
              "[Clicks]\r\nTotal#=0\r\n"
              "[StepCount]\r\n#=0\r\n");
    // The one call covers both the load and the close: without a file the load does not touch the
    // window.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"close others"}));

    // The next start finds the file and asks for the number of steps.
    dialogs.ClearLog();
    // A second program over the same folder, with a window log of its own so that its calls do not
    // mix with those of the first.
    Tapwell next{app.Services(), folder.Path()};
    WindowCallLog nextWindow{next.State()};
    next.SetWindowHost(&nextWindow);
    // The saved count is 0, which makes the load ask. The answer 3 must set both the count text
    // and the number of rows.
    dialogs.QueueInput(std::string("3"));
    next.Life().FormLoad();
    EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{AskSteps("\"3\"")}));
    EXPECT_EQ(next.State().table->RowCount(), 3);
    EXPECT_EQ(next.State().table->StepCountText(), "3");
}

// Loads a file with gaps and odd values in it, to fix how each kind of key is read: texts as they
// stand, a missing key as empty, and switches by three different rules.
TEST_F(LifecycleTest, RowsTheJobAndTheSwitchesComeBackFromTheFile) {
    // Row 2 has no Y, the job has no MIN and no #, and note 40 lies far past the three rows.
    // FirstRun is absent too, which must not count as a first run.
    WriteSettings({"[StepCount]",
                   "#=3",
                   "[Clicks]",
                   "Total#=41",
                   "[X]",
                   "0=10",
                   "1=11",
                   "2=12",
                   "[Y]",
                   "0=20",
                   "1=21",
                   "[MIN]",
                   "2=1",
                   "[RLClick]",
                   "0=1",
                   "1=0",
                   "2=x",
                   "[TextSendEnabled]",
                   "0=1",
                   "1=yes",
                   "[TextType]",
                   "0=hello",
                   "2=unused",
                   "[Notes]",
                   "1=second row",
                   "40=far away",
                   "[Time]",
                   "X=300",
                   "Y=400",
                   "SEC=5",
                   "[FORM]",
                   "Action=1",
                   "Loop=yes",
                   "ShowCount=1",
                   "StartMin=0",
                   "SmoothPointer=-1",
                   "MouseSaver=0",
                   "ErrorLog=2",
                   "MSaverDelay=4.5",
                   "AutoWindows=yes"});
    Load();
    EXPECT_TRUE(dialogs.Log().empty());
    // Asserted, not expected, because the row checks below would index past a shorter table.
    ASSERT_EQ(state.table->RowCount(), 3);
    EXPECT_EQ(state.run->totalClicks, "41");
    EXPECT_EQ(state.table->Row(0).x, "10");
    EXPECT_EQ(state.table->Row(1).y, "21");
    EXPECT_EQ(state.table->Row(2).minutes, "1");
    EXPECT_EQ(state.table->Row(2).y, "");
    // Only "1" is the right button and typing on.
    EXPECT_EQ(state.table->Row(0).button, ClickButton::Right);
    EXPECT_TRUE(state.table->Row(0).typing);
    EXPECT_EQ(state.table->Row(0).textToType, "hello");
    EXPECT_EQ(state.table->Row(1).button, ClickButton::Left);
    EXPECT_FALSE(state.table->Row(1).typing);
    EXPECT_EQ(state.table->Row(2).button, ClickButton::Left);
    EXPECT_EQ(state.table->Row(2).textToType, "unused");
    EXPECT_EQ(state.marks->notes.at(1), "second row");
    // Notes are held by index independently of the row count, so the list has to grow to 41
    // entries. The assertion guards the index in the next check.
    ASSERT_GT(state.marks->notes.size(), 40u);
    EXPECT_EQ(state.marks->notes[40], "far away");
    // The fields run X, Y, minutes, seconds, clicks; the two keys missing from the file stay
    // empty.
    EXPECT_EQ(state.single->job, (SingleClickJob{"300", "400", "", "5", ""}));

    // Action takes 1 for on, while Loop, AutoWindows and AutoStart take the word yes.
    EXPECT_TRUE(state.run->onTop);
    EXPECT_TRUE(state.run->tableLoop);
    EXPECT_EQ(Stored("FORM", "Loop"), "yes");
    EXPECT_TRUE(state.options->showCount);
    EXPECT_FALSE(state.options->startMin);
    // The check marks are on for a number other than zero: -1 here and 2 for ErrorLog below, where
    // Action or RLClick would need exactly 1.
    EXPECT_TRUE(state.options->smoothPointer);
    EXPECT_FALSE(state.options->mouseSaver);
    EXPECT_TRUE(state.options->errorLogging);
    EXPECT_TRUE(state.options->startWithWindows);
    EXPECT_FALSE(state.options->autoStart);
    EXPECT_EQ(state.saver->delay, 4);  // ties to even
    EXPECT_FALSE(state.layout->singleMode);

    // The complete list of calls, in order. A greeting or an automatic run would add a tutorial or
    // minimise entry.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"move 13.3,6.7", "colours"}));
    EXPECT_FALSE(state.layout->collapsed);
    // The sum comes to 119.335; it is compared with a tolerance because it is a floating-point
    // result.
    EXPECT_NEAR(state.layout->panelHeight, 4 * 25.667 + 16.667, 1e-9);
    // Opening the window again is the last change: the next turn draws it.
    log.changes.clear();
    // The changes recorded so far were cleared, so the one Layout change counted next was still
    // pending after the load and arrives with this turn of the loop.
    loop.Pump();
    EXPECT_EQ(log.Count(StateChange::Layout), 1);
}

// A value other than 0 or 1 turns the window's on-top mark off without being reported as ignored,
// unlike a bad check mark such as ErrorLog=x. Even 2, which would switch a check mark on, counts
// as off.
TEST_F(LifecycleTest, OnTopFollowsOnlyZeroAndOne) {
    for (const auto& [stored, onTop] : {std::pair{"1", true}, std::pair{"0", false}, std::pair{"yes", false},
                                        std::pair{"", false}, std::pair{"2", false}}) {
        SCOPED_TRACE(stored);
        WriteSettings({"[StepCount]", "#=1", "[FORM]", std::string("Action=") + stored});
        // A new program for each value, so that no mark or ignored key is left from the value
        // before.
        Tapwell fresh{app.Services(), folder.Path()};
        fresh.Life().FormLoad();
        EXPECT_EQ(fresh.State().run->onTop, onTop);
        EXPECT_TRUE(fresh.Life().IgnoredKeys().empty());
    }
}

TEST_F(LifecycleTest, SwitchesCountOnlyAnExactLowerCaseYes) {
    WriteSettings({"[StepCount]", "#=1", "[FORM]", "Loop=Yes", "AutoWindows=YES", "AutoStart=Yes"});
    Load();
    EXPECT_FALSE(state.run->tableLoop);
    EXPECT_FALSE(state.options->startWithWindows);
    EXPECT_FALSE(state.options->autoStart);
    // IndexOf gives -1 for a call that was not made. An automatic run would have minimised the
    // window, as the design value of StartMin is on.
    EXPECT_EQ(log.IndexOf("minimise"), -1);
    // The unrecognised text stays in the file; reading it as off does not rewrite it.
    EXPECT_EQ(Stored("FORM", "Loop"), "Yes");
}

// Separates an empty value, which quietly takes the default, from an unusable one, which takes the
// default and is reported. Blanks around a number are accepted.
TEST_F(LifecycleTest, MouseSaverDelayDefaultsToSixtyWhenEmptyOrNoNumber) {
    struct Case {
        const char* stored;
        int delay;
        bool reported;
    };
    // 99999 is a number but out of range, so it is treated like the word. 2.5 lies halfway and
    // goes to the even neighbour 2, as 4.5 goes to 4 in the test of the full file.
    for (const Case& c : {Case{"", 60, false}, Case{"fast", 60, true}, Case{"99999", 60, true}, Case{"30", 30, false},
                          Case{" 2.5 ", 2, false}}) {
        SCOPED_TRACE(c.stored);
        WriteSettings({"[StepCount]", "#=1", "[FORM]", std::string("MSaverDelay=") + c.stored});
        dialogs.ClearLog();
        Tapwell fresh{app.Services(), folder.Path()};
        fresh.Life().FormLoad();
        EXPECT_EQ(fresh.State().saver->delay, c.delay);
        EXPECT_EQ(MouseSaver::Caption(fresh.State().saver->delay), "MouseSaver: " + std::to_string(c.delay));
        EXPECT_EQ(fresh.Life().IgnoredKeys(),
                  c.reported ? std::vector<std::string>{"FORM/MSaverDelay"} : std::vector<std::string>{});
        // The step count of 1 is valid and asks nothing, so a box here can come just from the
        // ignored key.
        EXPECT_EQ(dialogs.Log().size(), c.reported ? 1u : 0u);
    }
}

// Mixes good and bad values in one file. Each bad key falls back on its own, and the names are
// gathered into one box instead of one box per key.
TEST_F(LifecycleTest, ADamagedFileIsUsedAndTheIgnoredKeysAreListedOnce) {
    WriteSettings({"[StepCount]", "#=abc", "[Clicks]", "Total#=7", "[X]", "0=15", "[Time]", "X=5", "[FORM]",
                   "ErrorLog=x", "SmoothPointer=1", "StartMin=", "MSaverDelay=fast"});
    dialogs.QueueAnswer(DialogAnswer::Ok);
    // No value stands for a cancelled input box. The count then stays at the 0 that the unusable
    // text was turned into.
    dialogs.QueueInput(std::nullopt);
    Load();
    // StartMin= is not among them: an empty value counts as not set, not as damaged.
    EXPECT_EQ(app.Life().IgnoredKeys(), (std::vector<std::string>{"StepCount/#", "FORM/ErrorLog", "FORM/MSaverDelay"}));
    // The list first, then the question the count of 0 asks.
    ASSERT_EQ(dialogs.Log().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].title, AppCaption());
    EXPECT_EQ(dialogs.Requests()[0].icon, MessageIcon::Information);
    EXPECT_EQ(dialogs.Requests()[0].text,
              "These stored settings could not be used and were set to their defaults:\r\nStepCount/#\r\n"
              "FORM/ErrorLog\r\nFORM/MSaverDelay");
    EXPECT_EQ(dialogs.Log()[1], AskSteps("cancel"));
    // The rest of the file is used; the damaged values take their design state.
    EXPECT_EQ(state.table->StepCountText(), "0");
    EXPECT_EQ(state.run->totalClicks, "7");
    EXPECT_EQ(state.single->job.x, "5");
    EXPECT_TRUE(state.options->smoothPointer);
    EXPECT_FALSE(state.options->errorLogging);
    EXPECT_TRUE(state.options->startMin);  // empty: design state, not reported
    EXPECT_EQ(state.saver->delay, 60);
    // The colours are the last step of a load, so finding them at the end shows that neither the
    // damaged keys nor the cancelled question cut it short.
    EXPECT_EQ(log.calls.back(), "colours");
}

// A count must be a whole number from 0 to 32768, the largest table. 32769 is one past the end,
// and 2.5 is refused although 2.0 is accepted elsewhere. Having become 0, the count leads to the
// question, whose answer 4 is used.
TEST_F(LifecycleTest, StepCountsThatCannotBePlacedCountAsZero) {
    for (const char* stored : {"99999", "-2", "2.5", "32769"}) {
        SCOPED_TRACE(stored);
        WriteSettings({"[StepCount]", std::string("#=") + stored});
        dialogs.ClearLog();
        // The queue order matters: the load first lists the ignored key, then asks for the steps.
        dialogs.QueueAnswer(DialogAnswer::Ok);
        dialogs.QueueInput(std::string("4"));
        Tapwell fresh{app.Services(), folder.Path()};
        fresh.Life().FormLoad();
        EXPECT_EQ(fresh.Life().IgnoredKeys(), (std::vector<std::string>{"StepCount/#"}));
        EXPECT_EQ(fresh.State().table->StepCountText(), "4");
        EXPECT_EQ(fresh.State().table->RowCount(), 4);
    }
}

// 1e999 is written like a number but is too large for a double, so it is handled as the word is.
// The valid step count keeps the question away, which leaves one box.
TEST_F(LifecycleTest, ACounterThatIsNoNumberStartsFromZero) {
    for (const char* stored : {"many", "1e999"}) {
        SCOPED_TRACE(stored);
        WriteSettings({"[StepCount]", "#=1", "[Clicks]", std::string("Total#=") + stored});
        dialogs.ClearLog();
        Tapwell fresh{app.Services(), folder.Path()};
        fresh.Life().FormLoad();
        EXPECT_EQ(fresh.State().run->totalClicks, "0");
        EXPECT_EQ(fresh.Life().IgnoredKeys(), (std::vector<std::string>{"Clicks/Total#"}));
        EXPECT_EQ(dialogs.Log().size(), 1u);
    }
}

// Both answers lead to the tutorial; Yes also opens the help file. Each round uses two programs
// over one file, since the second start has to learn from the file that the greeting was given.
TEST_F(LifecycleTest, AFirstRunIsGreetedOnceAndThenShownTheTutorial) {
    for (DialogAnswer answer : {DialogAnswer::Yes, DialogAnswer::No}) {
        SCOPED_TRACE(answer == DialogAnswer::Yes ? "yes" : "no");
        WriteSettings({"[StepCount]", "#=1", "[FORM]", "FirstRun=0"});
        dialogs.ClearLog();
        // Drops the help request of the Yes round, which would otherwise make the No round fail.
        shell.Clear();
        dialogs.QueueAnswer(answer);
        Tapwell first{app.Services(), folder.Path()};
        WindowCallLog firstWindow{first.State()};
        // The fixture's own hook writes through app, which is not the program under test here.
        // This one writes the flag through the settings of the program being started.
        firstWindow.onTutorial = [&] { first.Settings().WriteSetting("FORM", "FirstRun", "1"); };
        first.SetWindowHost(&firstWindow);
        first.Life().FormLoad();
        EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{"message \"" + AppCaption() + "\" YesNo None: " + kGreeting +
                                                           " -> " + ScriptedDialogs::AnswerName(answer)}));
        if (answer == DialogAnswer::Yes) {
            ShellRequest help;
            help.owner = "frmMain";
            help.operation = "open";
            help.target = first.HelpFile().string();
            help.show = kShowMaximised;
            // Compares the complete list, so a second request or a different window state fails as
            // well.
            EXPECT_EQ(shell.Requests(), (std::vector<ShellRequest>{help}));
        } else {
            EXPECT_TRUE(shell.Requests().empty());
        }
        // The tutorial opens once the window is in place and before the colours are applied. The
        // order does not depend on the answer.
        EXPECT_EQ(firstWindow.calls, (std::vector<std::string>{"move 13.3,6.7", "tutorial", "colours"}));

        // The tutorial cleared the flag: the next start greets no more.
        dialogs.ClearLog();
        Tapwell second{app.Services(), folder.Path()};
        WindowCallLog secondWindow{second.State()};
        second.SetWindowHost(&secondWindow);
        second.Life().FormLoad();
        EXPECT_TRUE(dialogs.Log().empty());
        EXPECT_EQ(secondWindow.IndexOf("tutorial"), -1);
    }
}

// The default settings that the packages ship.
const std::filesystem::path kShippedDefaults =
    std::filesystem::path(TAPWELL_SOURCE_DIR) / "docs/install/DefaultSettings.ini";

TEST_F(LifecycleTest, ANewDataFolderStartsFromTheShippedDefaultsAndGreets) {
    // The sources are tried in order: the first does not exist, so the second is the one copied
    // into the data folder.
    app.SetSettingsSources({folder / "absent.ini", kShippedDefaults});
    dialogs.QueueAnswer(DialogAnswer::No);
    Load();
    EXPECT_EQ(dialogs.Log(),
              (std::vector<std::string>{"message \"" + AppCaption() + "\" YesNo None: " + kGreeting + " -> No"}));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"move 13.3,6.7", "tutorial", "colours"}));
    // The defaults are the design values, with one row for the tutorial to point at.
    EXPECT_EQ(state.table->RowCount(), 1);
    // The one row comes from the file's step count of 1, which also keeps the question for the
    // number of steps from appearing.
    EXPECT_EQ(state.table->Row(0), Step{});
    // Guards two places that have to agree: the values built into OptionMarks and those in the
    // shipped file. A change to just one of them fails here.
    const OptionMarks design;
    EXPECT_EQ(state.options->showCount, design.showCount);
    EXPECT_EQ(state.options->smoothPointer, design.smoothPointer);
    EXPECT_EQ(state.options->startMin, design.startMin);
    EXPECT_EQ(state.options->mouseSaver, design.mouseSaver);
    EXPECT_EQ(state.options->errorLogging, design.errorLogging);
    EXPECT_EQ(state.options->autoStart, design.autoStart);
    EXPECT_EQ(state.options->startWithWindows, design.startWithWindows);
    EXPECT_EQ(state.saver->delay, 60);
    EXPECT_TRUE(app.Life().IgnoredKeys().empty());
    // The copy is the user's: the tutorial has cleared its flag there.
    EXPECT_EQ(Stored("FORM", "FirstRun"), "1");
    EXPECT_EQ(Stored("StepCount", "#"), "1");
}

// The defaults are for a new folder only. Once a folder has had a settings file, losing it must be
// told, because quietly putting defaults there would hide the loss.
TEST_F(LifecycleTest, AFileThatWentMissingAfterTheFirstStartIsReportedNotReplaced) {
    // However the folder got its first file: from the defaults, or from a
    // shut-down after a start without any.
    for (const bool seeded : {true, false}) {
        SCOPED_TRACE(seeded ? "seeded" : "saved at shut-down");
        TempFolder data;
        {
            // The block ends the first program's life before its file is deleted, so nothing it
            // holds can reach the next start.
            Tapwell first{app.Services(), data.Path()};
            if (seeded) first.SetSettingsSources({kShippedDefaults});
            // One responder serves both rounds: the seeded start shows the Yes/No greeting, the
            // other the Ok message about the missing file. With the greeting answered No, no help
            // is opened.
            dialogs.SetResponder([](const DialogRequest& box) {
                const DialogAnswer answer = box.buttons == MessageButtons::YesNo ? DialogAnswer::No : DialogAnswer::Ok;
                return DialogReply{answer, std::nullopt, Milliseconds(0)};
            });
            first.Life().FormLoad();
            first.Life().FormQueryUnload();
            first.Life().FormUnload();
            ASSERT_TRUE(std::filesystem::exists(data / "Settings.ini"));
        }
        // Removes the settings file alone. Whatever else the first program left in the folder
        // stays, and that is how the next start can tell the folder from a new one.
        std::filesystem::remove(data / "Settings.ini");
        dialogs.SetResponder({});
        dialogs.ClearLog();
        Tapwell next{app.Services(), data.Path()};
        // The defaults are offered again and must be passed over.
        next.SetSettingsSources({kShippedDefaults});
        next.Life().FormLoad();
        EXPECT_EQ(dialogs.Log(),
                  (std::vector<std::string>{"message \"Tapwell\" Ok Information: " +
                                            std::string(Lifecycle::kMissingFile) + " -> Ok (unscripted)"}));
        EXPECT_FALSE(std::filesystem::exists(data / "Settings.ini"));
    }
}

TEST_F(LifecycleTest, AUsersFolderForAReadOnlyCopyStartsFromTheFileBesideTheProgram) {
    TempFolder program, home;
    // The two files differ in row count and first-run flag, so the result shows which one was
    // copied: three rows and no greeting for the user's file, one row and a greeting for the
    // defaults.
    program.Write("Settings.ini", "[StepCount]\r\n#=3\r\n[X]\r\n2=77\r\n[FORM]\r\nFirstRun=1\r\n");
    program.Write("DefaultSettings.ini", "[StepCount]\r\n#=1\r\n[FORM]\r\nFirstRun=0\r\n");
    DataFolderInputs inputs;
    inputs.programFolder = program.Path();
    // A program folder that cannot be written moves the data folder to .config/tapwell below the
    // home folder.
    inputs.programFolderWritable = false;
    inputs.home = home.Path().string();
    const std::filesystem::path data = ResolveDataFolder(inputs);
    ASSERT_EQ(data, home / ".config/tapwell");
    std::filesystem::create_directories(data);

    Tapwell copy{app.Services(), data};
    copy.SetProgramFolder(program.Path());
    copy.SetSettingsSources(SettingsSeedSources(inputs));
    WindowCallLog copyWindow{copy.State()};
    copy.SetWindowHost(&copyWindow);
    copy.Life().FormLoad();
    // The message after the assertion is evaluated only when it fails, that is when the log has an
    // entry, so front() is not called on an empty list.
    EXPECT_TRUE(dialogs.Log().empty()) << dialogs.Log().front();
    EXPECT_EQ(copy.State().table->RowCount(), 3);
    EXPECT_EQ(copy.State().table->Row(2).x, "77");
    // The values must be in the user's own copy, not merely read from beside the program.
    EXPECT_EQ(ProfileFile::FromBytes(home.Read(".config/tapwell/Settings.ini")).Read("X", "2"), "77");
    // Without one beside the program, the defaults.
    std::filesystem::remove(data / "Settings.ini");
    // This hidden file has to go too, so that the folder looks new again. With just Settings.ini
    // removed, the start would report a missing file, as the test before shows, and copy nothing.
    std::filesystem::remove(data / ".tapwell-data");
    std::filesystem::remove(program / "Settings.ini");
    dialogs.QueueAnswer(DialogAnswer::No);
    Tapwell again{app.Services(), data};
    again.SetSettingsSources(SettingsSeedSources(inputs));
    again.Life().FormLoad();
    EXPECT_EQ(dialogs.Log().size(), 1u);
    EXPECT_EQ(again.State().table->RowCount(), 1);
}

// The flag has to be read again after the greeting closes. A decision taken from the value read
// before it would open the tutorial a second time.
TEST_F(LifecycleTest, AFirstRunFlagClearedDuringStartUpOpensNoTutorial) {
    WriteSettings({"[StepCount]", "#=1", "[FORM]", "FirstRun=0"});
    // The user opens the tutorial from the menu while the greeting is up.
    dialogs.SetResponder([this](const DialogRequest&) {
        app.Settings().WriteSetting("FORM", "FirstRun", "1");
        return DialogReply{DialogAnswer::No, std::nullopt, Milliseconds(0)};
    });
    Load();
    EXPECT_EQ(dialogs.Log().size(), 1u);
    EXPECT_EQ(log.IndexOf("tutorial"), -1);
}

// The automatic run happens inside FormLoad, so its place in the load is observed from within: the
// window is minimised when the run begins, and the hook looks at the state at that moment.
TEST_F(LifecycleTest, AutoStartRunsTheTableAfterRowsAndOptionsAndBeforeColours) {
    // One row, one click after 2 seconds and no looping, so that the run ends by itself and the
    // load can return.
    WriteSettings({"[StepCount]", "#=1", "[X]", "0=30", "[Y]", "0=40", "[MIN]", "0=0", "[SEC]", "0=2", "[#]", "0=1",
                   "[L]", "0=0", "[FORM]", "AutoStart=yes", "StartMin=1", "SmoothPointer=0", "MouseSaver=0"});
    bool readyWhenStarted = false;
    log.onMinimise = [&] {
        // Rows and options must be in place before the run uses them, and the colours must not
        // have been applied yet.
        readyWhenStarted = state.table->Row(0).x == "30" && state.options->startMin && !state.options->mouseSaver &&
                           state.options->autoStart && log.IndexOf("colours") == -1;
    };
    Load();
    EXPECT_TRUE(readyWhenStarted);
    EXPECT_EQ(desktop.ClickTimes().size(), 1u);
    // The time is that of the simulated desktop, so the wait can be compared exactly.
    EXPECT_EQ(Seconds(desktop.ClickTimes()[0]), 2.0);
    EXPECT_LT(log.IndexOf("minimise"), log.IndexOf("colours"));
    EXPECT_FALSE(state.run->runActive);
}

// Both values are kept as text. 2.0 is a whole number and gives two rows, but it is saved as 2.0,
// not as 2, and the counter keeps its trailing zero.
TEST_F(LifecycleTest, ShutDownWritesTheCounterAndCountAsTheyStand) {
    WriteSettings({"[StepCount]", "#=2.0", "[Clicks]", "Total#=12.50", "[FORM]", "FirstRun=1"});
    Load();
    EXPECT_EQ(state.table->RowCount(), 2);
    Close();
    EXPECT_EQ(Stored("StepCount", "#"), "2.0");
    EXPECT_EQ(Stored("Clicks", "Total#"), "12.50");
    EXPECT_EQ(Stored("FORM", "FirstRun"), "1");  // keys shut-down does not write stay
}

// Changes the state directly, then checks it twice: key by key in the file, and by a second start
// that has to arrive at equal state.
TEST_F(LifecycleTest, ShutDownWritesTheTableTheJobAndTheOptions) {
    WriteSettings({"[StepCount]", "#=2"});
    Load();
    // Every field gets a value of its own, so two swapped keys would show. The first text is
    // stored under X and the sixth under L.
    state.table.Edit().Row(0) = Step{"1", "2", "3", "4", "5", "6", ClickButton::Right, true, "typed"};
    state.table.Edit().Row(1).x = "9";
    state.single.Edit().job = SingleClickJob{"7", "8", "0", "30", "2"};
    state.run.Edit().onTop = true;
    state.options.Edit().errorLogging = true;
    state.options.Edit().startMin = false;
    state.options.Edit().showCount = true;
    state.run.Edit().totalClicks = "99";
    Close();
    const ProfileFile file = File();
    EXPECT_EQ(file.Read("X", "0"), "1");
    EXPECT_EQ(file.Read("L", "0"), "6");
    EXPECT_EQ(file.Read("X", "1"), "9");
    EXPECT_EQ(file.Read("RLClick", "0"), "1");
    // Row 1 was left at its design button, and the left button is written as 0, not left out.
    EXPECT_EQ(file.Read("RLClick", "1"), "0");
    EXPECT_EQ(file.Read("TextSendEnabled", "0"), "1");
    EXPECT_EQ(file.Read("TextType", "0"), "typed");
    EXPECT_EQ(file.Read("Time", "SEC"), "30");
    EXPECT_EQ(file.Read("FORM", "Action"), "1");
    EXPECT_EQ(file.Read("Clicks", "Total#"), "99");
    EXPECT_EQ(file.Read("FORM", "ErrorLog"), "1");
    EXPECT_EQ(file.Read("FORM", "StartMin"), "0");
    EXPECT_EQ(file.Read("FORM", "ShowCount"), "1");
    // These two were not edited, so their design values must be written along with the changed
    // ones.
    EXPECT_EQ(file.Read("FORM", "SmoothPointer"), "0");
    EXPECT_EQ(file.Read("FORM", "MouseSaver"), "1");

    // And the next start restores all of it.
    Tapwell next{app.Services(), folder.Path()};
    next.Life().FormLoad();
    // Compares whole rows, which also covers the fields not checked one by one above.
    EXPECT_EQ(next.State().table->Rows(), state.table->Rows());
    EXPECT_EQ(next.State().single->job, state.single->job);
    EXPECT_TRUE(next.State().run->onTop);
    EXPECT_TRUE(next.State().options->errorLogging);
    EXPECT_FALSE(next.State().options->startMin);
}

// A value that reached the table by some other way than the editor (which
// turns line breaks into what the file holds) still cannot cancel the save.
TEST_F(LifecycleTest, AValueTheFileCannotHoldIsLeftOutAndNamedAndTheRestIsSaved) {
    // Gives row 2 a stored text, so the test can tell a key that is skipped from one that is
    // emptied.
    WriteSettings({"[StepCount]", "#=3", "[TextType]", "2=old text", "[FORM]", "FirstRun=1"});
    Load();
    state.table.Edit().Row(0).x = "15";
    // A value takes one line in the file, so a line break inside it would spill into a line of its
    // own. The two bad values are of different kinds, a table cell and a job field.
    state.table.Edit().Row(2).textToType = "line one\nline two";
    state.single.Edit().job.y = "4\r\n";
    state.run.Edit().totalClicks = "77";
    Close();
    const ProfileFile file = File();
    EXPECT_EQ(file.Read("X", "0"), "15");
    EXPECT_EQ(file.Read("Clicks", "Total#"), "77");
    EXPECT_EQ(file.Read("FORM", "MouseSaver"), "1");
    EXPECT_EQ(file.Read("TextType", "2"), "old text");  // the old value stays
    // Get tells a missing key from an empty one. Y had no earlier value, so leaving it out means
    // that the key is not there at all.
    EXPECT_EQ(file.Get("Time", "Y"), std::nullopt);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].icon, MessageIcon::Exclamation);
    // Rows are counted from 1 for the user, so row 2 is named step 3. Both values share one box.
    EXPECT_EQ(dialogs.Requests()[0].text, "These values could not be stored in " + (folder / "Settings.ini").string() +
                                              " and were left out:\r\nsingle click, Y\r\nstep 3, text to type");
}

// Widens each character with a zero byte, which is right for ASCII only, and puts the byte-order
// mark in front. The letter A (0x41) becomes 41 00 in little-endian order and 00 41 in big-endian
// order.
std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        if (bigEndian) out += '\0';
        out += c;
        if (!bigEndian) out += '\0';
    }
    return out;
}

TEST_F(LifecycleTest, AUtf16FileWithAByteOrderMarkLoadsAndSavesItsSettings) {
    const std::string text =
        "[StepCount]\r\n#=3\r\n[X]\r\n0=11\r\n1=22\r\n2=33\r\n[FORM]\r\nLoop=yes\r\nMSaverDelay=7\r\nFirstRun=1\r\n";
    for (bool bigEndian : {false, true}) {
        // Replaces the file saved in the round before, so both byte orders start from the same
        // settings.
        folder.Write("Settings.ini", Utf16(text, bigEndian));
        Tapwell fresh{app.Services(), folder.Path()};
        fresh.Life().FormLoad();
        const EngineState& loaded = fresh.EditState();
        EXPECT_EQ(loaded.table->StepCountText(), "3") << bigEndian;
        ASSERT_EQ(loaded.table->RowCount(), 3) << bigEndian;
        EXPECT_EQ(loaded.table->Row(2).x, "33") << bigEndian;
        EXPECT_TRUE(loaded.run->tableLoop) << bigEndian;
        EXPECT_EQ(loaded.saver->delay, 7) << bigEndian;
        fresh.Life().FormUnload();
        // Stored reads the saved file, so these values have survived a load and a save.
        // MSaverDelay is not among the keys shut-down writes; it can be there just because the old
        // content was carried over.
        EXPECT_EQ(Stored("X", "1"), "22") << bigEndian;
        EXPECT_EQ(Stored("FORM", "MSaverDelay"), "7") << bigEndian;
    }
    // Only the loop switch's own write: nothing was taken for a first start.
    for (const std::string& line : dialogs.Log()) ADD_FAILURE() << line;
}

// The bytes are a std::string because some cases contain NUL bytes, where a plain character
// pointer would end the text.
struct UnusableFileCase {
    const char* name;
    std::string bytes;
};

// Each case is a file that can be read but yields no settings. The start must say so without
// touching it, and the save must put the old bytes aside before it writes a new file.
TEST_F(LifecycleTest, AFileWithoutSettingsIsToldAtStartAndKeptAsBakWhenSaved) {
    std::string random(4096, '\0');
    // A fixed seed gives the same bytes on every run. The generator relies on unsigned arithmetic
    // wrapping round, and the shift takes its upper bits, which vary more than the lowest ones.
    unsigned seed = 12345;
    for (char& c : random) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
    const UnusableFileCase cases[] = {
        {"random bytes", random},
        {"NUL bytes", std::string(2048, '\0')},
        {"UTF-16 without a byte-order mark", Utf16("[StepCount]\r\n#=3\r\n", false).substr(2)},
        {"text without a section", "just some words\r\nkey=but no section\r\n"},
        {"sections without a name", "[]\r\n[]\r\n[\x01]\r\n"},
    };
    for (const UnusableFileCase& c : cases) {
        folder.Write("Settings.ini", c.bytes);
        // Frees the name for this case. With the copy of the case before still there, the next
        // copy would take another name and the expected message would be wrong.
        std::filesystem::remove(folder / "Settings.ini.bak");
        // Answers of its own for each case, so that request 0 is the first box of this start.
        ScriptedDialogs answers;
        answers.QueueAnswer(DialogAnswer::Ok);
        answers.QueueInput(std::string("2"));  // the step count the start asks for
        Tapwell fresh{TapwellServices{desktop, loop, answers, shell, system, autostart}, folder.Path()};
        fresh.Life().FormLoad();
        // The message and the question for the step count. Asserted because the checks below index
        // the list.
        ASSERT_EQ(answers.Requests().size(), 2u) << c.name;
        EXPECT_EQ(answers.Requests()[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(answers.Requests()[0].title, AppCaption());
        EXPECT_EQ(answers.Requests()[0].text, "The settings file " + (folder / "Settings.ini").string() +
                                                  " holds no settings this program can read. The program starts "
                                                  "with its default settings. Before it is saved over, a copy is "
                                                  "kept as " +
                                                  (folder / "Settings.ini.bak").string() + ".")
            << c.name;
        EXPECT_EQ(folder.Read("Settings.ini"), c.bytes) << c.name;  // nothing written yet
        fresh.Life().FormUnload();
        // The copy must equal the old file byte for byte, NUL bytes included.
        EXPECT_EQ(folder.Read("Settings.ini.bak"), c.bytes) << c.name;
        EXPECT_EQ(Stored("StepCount", "#"), "2") << c.name;
        EXPECT_TRUE(folder.Read("Settings.ini").starts_with("[FORM]\r\n")) << c.name;  // a clean file
    }
}

// The free name is chosen at the start, since the message already promises it, and the save has to
// keep to that name. An existing backup is not overwritten.
TEST_F(LifecycleTest, TheUsersOwnBakStaysAndTheCopyTakesTheNextName) {
    folder.Write("Settings.ini.bak", "[StepCount]\r\n#=7\r\n");  // the user's own backup
    folder.Write("Settings.ini", "no section here\r\n");
    dialogs.QueueAnswer(DialogAnswer::Ok);
    dialogs.QueueInput(std::string("2"));
    Load();
    ASSERT_GE(dialogs.Requests().size(), 1u);
    EXPECT_NE(dialogs.Requests()[0].text.find("a copy is kept as " + (folder / "Settings.ini.1.bak").string() + "."),
              std::string::npos)
        << dialogs.Requests()[0].text;
    Close();
    EXPECT_EQ(folder.Read("Settings.ini.bak"), "[StepCount]\r\n#=7\r\n");
    EXPECT_EQ(folder.Read("Settings.ini.1.bak"), "no section here\r\n");
    EXPECT_EQ(Stored("StepCount", "#"), "2");
}

// Opening a FIFO for reading normally waits until someone opens it for writing, so a plain open
// would hang the start. The type has to be found out before the file is read.
TEST_F(LifecycleTest, AFifoAsTheSettingsFileIsToldAtStartAndNotSavedOver) {
    ASSERT_TRUE(MakeFifo(folder / "Settings.ini"));
    dialogs.QueueAnswer(DialogAnswer::Ok);
    dialogs.QueueInput(std::string("2"));
    // Load and save both run under the guard, because either of them could be the one that blocks.
    EXPECT_TRUE(ReturnsWithoutAWriter(folder / "Settings.ini", [this] {
        Load();
        Close();
    }));
    ASSERT_GE(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].text, "The settings file " + (folder / "Settings.ini").string() +
                                              " could not be read (it is a pipe (FIFO), not a regular file). The "
                                              "program starts with its default settings. The file will not be saved "
                                              "over.");
    // Looks at the entry itself. A save that renamed a new file into place would have left a
    // regular file here.
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(folder / "Settings.ini")));
}

TEST_F(LifecycleTest, AFileFarTooLargeIsToldAtStartAndLeftAsItIs) {
    WriteSettings({"[StepCount]", "#=2"});
    // Growing the file keeps its first bytes and fills the rest with zeros, so it still begins
    // with valid settings. Size alone must decide, as the content would have been usable.
    std::filesystem::resize_file(folder / "Settings.ini", 100u * 1024 * 1024);
    dialogs.QueueAnswer(DialogAnswer::Ok);
    dialogs.QueueInput(std::string("2"));
    Load();
    ASSERT_GE(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].text, "The settings file " + (folder / "Settings.ini").string() +
                                              " was not read: it is 100 MB, far larger than any settings file this "
                                              "program writes. The program starts with its default settings. The "
                                              "file is left as it is and will not be saved over.");
    Close();
    // Size and beginning together show that the save neither shortened nor replaced the file.
    EXPECT_EQ(std::filesystem::file_size(folder / "Settings.ini"), 100u * 1024 * 1024);
    EXPECT_TRUE(folder.Read("Settings.ini").starts_with("[StepCount]\r\n#=2\r\n"));
}

TEST_F(LifecycleTest, AFileThatCannotBeReadIsToldAtStartAndNotSavedOver) {
    WriteSettings({"[StepCount]", "#=2", "[X]", "0=5"});
    // The folder is opened to everyone, so the other user is held back by the permissions of the
    // file alone. A save by way of a new file and a rename would succeed here if it were tried.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);
    std::filesystem::permissions(folder / "Settings.ini", std::filesystem::perms::none);
    // The superuser can read a file whatever its permissions, so the part under test has to run as
    // an ordinary user.
    const std::string first = AsUnprivilegedUser([&] {
        dialogs.QueueAnswer(DialogAnswer::Ok);
        dialogs.QueueInput(std::string("2"));
        Load();
        Close();
        // An empty text for a missing box makes the comparison below fail instead of reading past
        // an empty list.
        return dialogs.Requests().empty() ? std::string() : dialogs.Requests()[0].text;
    });
    EXPECT_EQ(first, "The settings file " + (folder / "Settings.ini").string() +
                         " could not be read (Permission denied). The program starts with its default settings. "
                         "The file will not be saved over.");
    // Gives the test itself the right to read the file again for the last check.
    std::filesystem::permissions(folder / "Settings.ini", std::filesystem::perms::owner_read);
    EXPECT_EQ(folder.Read("Settings.ini"), "[StepCount]\r\n#=2\r\n[X]\r\n0=5\r\n");
}

// The load, the theme and the maker settings all read through the same settings object, which must
// not parse the file again for each reader. FirstRun=1 keeps the tutorial from writing to the
// file, which would be a change of its own.
TEST_F(LifecycleTest, StartUpParsesTheFileOnce) {
    WriteSettings({"[StepCount]", "#=2", "[FORM]", "FirstRun=1", "AutoWindows=yes", "BGColor=0"});
    // Stands in for the window, which reads the theme when it is told to apply the colours.
    log.onColours = [this] { (void)ReadTheme(app.Settings()); };
    Load();
    (void)MakerSettings::Read(app.Settings());
    EXPECT_EQ(app.Settings().ParseCount(), 1u);
}

// Age decides: a temporary file ten minutes old belongs to a save that did not finish, while a
// fresh one may belong to a save still under way and must stay.
TEST_F(LifecycleTest, StartUpRemovesTheTemporaryFilesOfKilledSaves) {
    WriteSettings({"[StepCount]", "#=1"});
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10);
    for (const char* name : {"Settings.ini.tmp-1111111111111111", "Settings.ini.tmp-2222222222222222"}) {
        folder.Write(name, "[X]\r\n0=half a save");
        // Set after the writing, which would otherwise put the time back to now.
        std::filesystem::last_write_time(folder / name, old);
    }
    folder.Write("Settings.ini.tmp-3333333333333333", "a save going on");
    Load();
    EXPECT_FALSE(std::filesystem::exists(folder / "Settings.ini.tmp-1111111111111111"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Settings.ini.tmp-2222222222222222"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Settings.ini.tmp-3333333333333333"));
}

TEST_F(LifecycleTest, ShutDownWritesThroughALinkedSettingsFile) {
    std::filesystem::create_directory(folder / "synced");
    folder.Write("synced/Settings.ini", "[StepCount]\r\n#=1\r\n[FORM]\r\nFirstRun=1\r\n");
    // The target is relative, so it is resolved from the folder that holds the link.
    std::filesystem::create_symlink("synced/Settings.ini", folder / "Settings.ini");
    Load();
    state.table.Edit().Row(0).x = "42";
    Close();
    // Writing a new file over the link's own name would cut the user's synced copy off, so the
    // link has to survive and the value has to arrive in its target.
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(folder / "Settings.ini")));
    EXPECT_EQ(ProfileFile::FromBytes(folder.Read("synced/Settings.ini")).Read("X", "0"), "42");
}

// A folder under the file's name makes the save fail for every user, which permissions would not
// do for the superuser.
TEST_F(LifecycleTest, AFailedSaveLeavesTheOldFileWholeAndIsReportedOnce) {
    std::filesystem::create_directory(folder / "Settings.ini");
    app.Life().FormUnload();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].icon, MessageIcon::Exclamation);
    EXPECT_NE(dialogs.Requests()[0].text.find("Settings.ini"), std::string::npos);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"close others"}));  // the window closes all the same
}

// The close comes from inside the run's own waiting, so the unload has to ask the run to stop and
// still save while the run's call has not returned.
TEST_F(LifecycleTest, ClosingDuringARunStopsItAndSavesNormally) {
    // One click after 5 seconds, repeated by the table loop: clicks are due at 5, 10 and 15
    // seconds. The close at 12 falls between the second and the third.
    SetSteps({{"10", "10", "0", "5", "1", "0"}});
    state.run.Edit().tableLoop = true;
    bool runningWhenClosed = false;
    loop.After(12s, [&] {
        runningWhenClosed = state.run->runActive;
        app.Life().FormUnload();
    });
    app.Command2_Click();  // returns only when the run has ended
    EXPECT_TRUE(runningWhenClosed);
    EXPECT_TRUE(state.run->stopRequested);
    EXPECT_FALSE(state.run->runActive);
    EXPECT_EQ(desktop.ClickTimes().size(), 2u);  // at 5 s and 10 s, none after the close
    EXPECT_EQ(Stored("StepCount", "#"), "1");
    EXPECT_EQ(Stored("X", "0"), "10");
    EXPECT_NE(log.IndexOf("close others"), -1);
}

// 32768 rows are the most a table can have, so the last index is 32767. One row fewer or a
// narrower index type would lose the last row or its note.
TEST_F(LifecycleTest, TheLargestTableLoadsWithItsLastRowAndNote) {
    // Sets the keys in one update. Rows without keys are loaded empty, so the file stays small.
    app.Settings().Update([](ProfileFile& file) {
        file.Set("StepCount", "#", "32768");
        file.Set("X", "32767", "last");
        file.Set("RLClick", "32767", "1");
        file.Set("Notes", "32767", "the end");
    });
    Load();
    ASSERT_EQ(state.table->RowCount(), 32768);
    EXPECT_EQ(state.table->Row(32767).x, "last");
    EXPECT_EQ(state.table->Row(32767).button, ClickButton::Right);
    EXPECT_EQ(app.Editor().NoteFor(32767), "the end");
    // The value is negative and 14 short of the row count: 32768 - 14 = 32754.
    EXPECT_EQ(state.layout->scrollMax, -32754);  // counted in the row pitch
    EXPECT_TRUE(dialogs.Log().empty());
}

// Only the query step is run. It removes its own pages by name and leaves other HTML files alone,
// and a page that does not exist is passed over without a message.
TEST_F(LifecycleTest, QueryUnloadRemovesTheKeepAlivePagesThatExist) {
    folder.Write("Temp1.html", "<html></html>");
    folder.Write("Other.html", "kept");
    app.Life().FormQueryUnload();
    EXPECT_FALSE(std::filesystem::exists(folder / "Temp1.html"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Other.html"));
    EXPECT_TRUE(dialogs.Log().empty());
}

}  // namespace
}  // namespace tapwell::test
