#include "options/SettingsSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "helpers/FifoGuard.h"
#include "helpers/TempFolder.h"
#include "platform/fake/ScriptedDialogs.h"

namespace tapwell {
namespace {

// The log line of the name box without its answer, so a test appends the answer it queued, such as
// ` -> "Settings001"`.
const std::string kNameBox =
    "input \"Saving Settings...\" default \"Settings001\": Please enter name of the file to save it to";
const std::string kSavedBox = "message \"Tapwell\" Ok None: Settings have been saved. -> Ok (unscripted)";
// Ends before the answer, because one test appends " -> Yes" and another " -> No". The two message
// constants around it include their answer, since no test queues one for them.
const std::string kLoadQuestion =
    "message \"Loading Settings...\" YesNo Question: Program will exit in order to load new settings.  Are you "
    "sure you want to continue?";
const std::string kTerminateBox =
    "message \"Tapwell\" Ok None: Tapwell v1.2 will terminate now.  Please restart for new settings to take "
    "effect. -> Ok (unscripted)";

// Returns a set because directory_iterator gives entries in no specified order. Comparing the
// whole set also reveals a stray file, not just a missing one.
std::set<std::string> FileNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The section names of a profile file, in the order they appear.
std::vector<std::string> Sections(const std::string& text) {
    std::vector<std::string> sections;
    for (size_t begin = 0; begin < text.size();) {
        // Lines end in CR LF. In "[X]\r\n0=1" the first search gives 3 and the next line begins at
        // 5; the second finds nothing, so the end becomes the text size, 8.
        size_t end = text.find("\r\n", begin);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(begin, end - begin);
        // For "[FORM]" the bracket is found at 5, so four characters are taken from position 1.
        if (line.starts_with("[")) sections.push_back(line.substr(1, line.find(']') - 1));
        // Steps over the two line-end bytes. After a last line without them this lands beyond the
        // size, which the loop condition accepts as the end.
        begin = end + 2;
    }
    return sections;
}

// Members are built in the order declared: the folder must exist before the store that takes a
// path in it, and both before the SettingsSets that uses them.
class SettingsSetsTest : public ::testing::Test {
protected:
    SettingsSetsTest() {
        table.ResizeRows(2);
        // Kept in step with the two rows above; ValuesComeFromTheApplicationState expects this
        // text back as stepCount.
        table.SetStepCountText("2");
        table.Row(0) = Step{"10", "20", "0", "5", "1", "0", ClickButton::Right, true, "hello"};
        // The two rows differ in every field, so a value read from the wrong row shows up. Row 1
        // is stored under key "1": its X of "30" is read from [X] 1 and its "3" from [L] 1.
        table.Row(1) = Step{"30", "40", "1", "0", "2", "3", ClickButton::Left, false, ""};
        job = SingleClickJob{"100", "200", "0", "30", "4"};
    }

    // The result refers to the fixture's table and job instead of copying them, so a change a test
    // makes before saving is what gets written.
    SettingsSetValues Values() { return SettingsSetValues{table, job, true, "1234", "2", true}; }

    // Queues the answer first, because SaveSettingsSet opens the name box before it returns. An
    // empty optional stands for Cancel, which differs from an empty name.
    SaveSetOutcome SaveAs(std::optional<std::string> name) {
        dialogs.QueueInput(std::move(name));
        return sets.SaveSettingsSet(Values());
    }

    test::TempFolder folder;
    SettingsStore settings{folder / "Settings.ini"};
    ScriptedDialogs dialogs;
    SettingsSets sets{settings, dialogs, folder.Path()};
    StepTable table;
    SingleClickJob job;
};

TEST_F(SettingsSetsTest, SavingWritesTheStateThenCopiesTheFileByteForByte) {
    // Starts from a file with a comment and two keys that the save does not write, to show that it
    // edits the file in place and keeps what it does not own.
    folder.Write("Settings.ini", "; kept\r\n[FORM]\r\nLoop=yes\r\nSmoothPointer=1\r\n");
    EXPECT_EQ(SaveAs("Settings001"), SaveSetOutcome::Saved);
    const std::string ini = folder.Read("Settings.ini");
    EXPECT_EQ(folder.Read("Settings001.cfg"), ini);
    EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{kNameBox + " -> \"Settings001\"", kSavedBox}));

    ProfileFile file = ProfileFile::FromText(ini);
    EXPECT_EQ(file.Read("FORM", "Action"), "1");
    EXPECT_EQ(file.Read("FORM", "ErrorLog"), "1");
    EXPECT_EQ(file.Read("FORM", "Loop"), "yes");         // written at its click, kept
    EXPECT_EQ(file.Read("FORM", "SmoothPointer"), "1");  // written only at shut-down, kept
    EXPECT_EQ(file.Read("Clicks", "Total#"), "1234");
    EXPECT_EQ(file.Read("StepCount", "#"), "2");
    EXPECT_EQ(file.Read("X", "1"), "30");
    EXPECT_EQ(file.Read("L", "1"), "3");
    // ClickButton::Right is stored as "1" and, on the next line, a true flag as "1" too.
    EXPECT_EQ(file.Read("RLClick", "0"), "1");
    EXPECT_EQ(file.Read("TextSendEnabled", "0"), "1");
    EXPECT_EQ(file.Read("TextType", "0"), "hello");
    EXPECT_EQ(file.Read("Time", "SEC"), "30");
    EXPECT_TRUE(ini.starts_with("; kept\r\n"));
}

TEST_F(SettingsSetsTest, TheStateIsWrittenInOrderIntoANewFile) {
    // Cancelling still leaves Settings.ini written. No such file existed before, so its section
    // order is purely the order of the writes.
    EXPECT_EQ(SaveAs(std::nullopt), SaveSetOutcome::Cancelled);
    EXPECT_EQ(Sections(folder.Read("Settings.ini")),
              (std::vector<std::string>{"FORM", "X", "Y", "MIN", "SEC", "#", "L", "RLClick", "TextSendEnabled", "Time",
                                        "TextType", "Clicks", "StepCount"}));
    const std::string ini = folder.Read("Settings.ini");
    // Sections lists only section names, so the order of keys inside [FORM] is checked by their
    // offsets.
    EXPECT_LT(ini.find("Action=1"), ini.find("ErrorLog=1"));
}

TEST_F(SettingsSetsTest, ANamePastedWithItsLineEndIsTakenWithoutIt) {
    // The line end is dropped before the name is checked; otherwise it would count as a control
    // character, which is a reason for refusal.
    EXPECT_EQ(SaveAs("Evening\r\n"), SaveSetOutcome::Saved);
    EXPECT_EQ(FileNames(folder.Path()), (std::set<std::string>{"Settings.ini", "Evening.cfg"}));
}

TEST_F(SettingsSetsTest, AValueTheFileCannotHoldIsNamedAndTheSetHoldsTheRest) {
    // A line break would split the key=value line in the file. Row 1 is reported to the user as
    // step 2, because the box counts from one and the table from zero.
    table.Row(1).textToType = "two\nlines";
    dialogs.QueueAnswer(DialogAnswer::Ok);  // the box naming the value left out
    EXPECT_EQ(SaveAs("Settings001"), SaveSetOutcome::Saved);
    // The box about the omitted value comes first, then the name box and the box saying the
    // settings were saved. Stops here on another count, since the next line indexes the list.
    ASSERT_EQ(dialogs.Requests().size(), 3u);
    EXPECT_NE(dialogs.Requests()[0].text.find("step 2, text to type"), std::string::npos);
    const ProfileFile set = ProfileFile::FromText(folder.Read("Settings001.cfg"));
    EXPECT_EQ(set.Read("TextType", "0"), "hello");
    EXPECT_EQ(set.Read("X", "1"), "30");
}

TEST_F(SettingsSetsTest, CancelOrAnEmptyAnswerMakesNoSetButKeepsTheWrites) {
    // Cancel and an empty answer both end as Cancelled; an empty name does not lead to a refusal
    // box, while a name of spaces does.
    for (std::optional<std::string> answer : {std::optional<std::string>(), std::optional<std::string>("")}) {
        EXPECT_EQ(SaveAs(answer), SaveSetOutcome::Cancelled);
    }
    // The state is written before the name is asked for, so Settings.ini is there although no set
    // was made.
    EXPECT_EQ(FileNames(folder.Path()), std::set<std::string>{"Settings.ini"});
    EXPECT_EQ(settings.ReadSetting("Clicks", "Total#"), "1234");
    EXPECT_EQ(dialogs.Log().size(), 2u);  // the two name boxes, nothing after them
}

TEST_F(SettingsSetsTest, SavingUnderAnExistingNameReplacesItAndCfgIsAddedAgain) {
    folder.Write("Mine.cfg", "old");
    EXPECT_EQ(SaveAs("Mine"), SaveSetOutcome::Saved);
    EXPECT_EQ(folder.Read("Mine.cfg"), folder.Read("Settings.ini"));
    // The extension is appended even to a name that already has it, so what the user typed stays
    // visible in the list.
    EXPECT_EQ(SaveAs("Other.cfg"), SaveSetOutcome::Saved);
    EXPECT_TRUE(std::filesystem::exists(folder / "Other.cfg.cfg"));
    EXPECT_EQ(sets.List(), (std::vector<std::string>{"Mine.cfg", "Other.cfg.cfg"}));
}

TEST_F(SettingsSetsTest, NamesThatAreNoSafeFileNameAreRefusedWithTheReason) {
    // Where a name breaks two rules the expected reason fixes which check comes first:
    // "../../etc/passwd" is refused for its separator, not for its "..". Device names match in any
    // case, on the part before the dot and without trailing spaces, which is why "Nul.txt" and
    // "aux .x" are caught. The length limit counts bytes: 201 is refused here, and 200 is accepted
    // in the next test.
    const std::vector<std::pair<std::string, std::string>> refused{
        {"   ", "it is empty"},
        {"a/b", "it contains a path separator (/ or \\)"},
        {"..\\up", "it contains a path separator (/ or \\)"},
        {"../../etc/passwd", "it contains a path separator (/ or \\)"},
        {"..", "it contains \"..\""},
        {"a..b", "it contains \"..\""},
        {"tab\there", "it contains a control character"},
        {"bell\x07", "it contains a control character"},
        {"del\x7F", "it contains a control character"},
        {"a<b", "it contains a character that file names cannot hold (< > : \" | ? *)"},
        {"C:drive", "it contains a character that file names cannot hold (< > : \" | ? *)"},
        {"what?", "it contains a character that file names cannot hold (< > : \" | ? *)"},
        {"star*", "it contains a character that file names cannot hold (< > : \" | ? *)"},
        {"pipe|", "it contains a character that file names cannot hold (< > : \" | ? *)"},
        {"say \"hi\"", "it contains a character that file names cannot hold (< > : \" | ? *)"},
        {"CON", "the system reserves it for a device"},
        {"con", "the system reserves it for a device"},
        {"Nul.txt", "the system reserves it for a device"},
        {"aux .x", "the system reserves it for a device"},
        {"COM1", "the system reserves it for a device"},
        {"lpt9", "the system reserves it for a device"},
        {"PRN", "the system reserves it for a device"},
        {std::string(201, 'x'), "it is longer than 200 bytes"},
    };
    for (const auto& [name, reason] : refused) {
        SCOPED_TRACE(name);
        // The log is shared by all cases; clearing it lets each one expect exactly two entries,
        // the name box and the refusal.
        dialogs.ClearLog();
        EXPECT_EQ(SaveAs(name), SaveSetOutcome::Refused);
        ASSERT_EQ(dialogs.Log().size(), 2u);
        EXPECT_EQ(dialogs.Log()[1],
                  "message \"Tapwell v1.2\" Ok Exclamation: The settings cannot be saved under the "
                  "name \"" +
                      name + "\": " + reason + ". -> Ok (unscripted)");
        // The check called on its own must give the same reason that the box shows.
        EXPECT_EQ(SettingsSetNameProblem(name), reason);
    }
    EXPECT_EQ(FileNames(folder.Path()), std::set<std::string>{"Settings.ini"});
}

TEST_F(SettingsSetsTest, OrdinaryNamesAreAccepted) {
    // Near misses of the refusals: one dot instead of two, a device name with more letters, COM0
    // and COM10 on either side of the reserved COM1 to COM9, and exactly 200 bytes.
    const std::vector<std::string> accepted{".hidden",
                                            "My settings (2)",
                                            "Grüße",
                                            "a.b",
                                            "CONSOLE",
                                            "COM10",
                                            "COM0",
                                            "nul-ish",
                                            " padded ",
                                            std::string(200, 'y'),
                                            "\xC3\xA9t\xC3\xA9"};
    for (const std::string& name : accepted) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SettingsSetNameProblem(name), std::nullopt);
        EXPECT_EQ(SaveAs(name), SaveSetOutcome::Saved);
        // The name is used exactly as given, so " padded " keeps its spaces in the file name.
        EXPECT_EQ(folder.Read(name + ".cfg"), folder.Read("Settings.ini"));
    }
}

TEST_F(SettingsSetsTest, AReadOnlySetIsNotReplacedAndTheUserIsToldWhy) {
    folder.Write("Locked.cfg", "locked content");
    std::filesystem::permissions(folder / "Locked.cfg", std::filesystem::perms::owner_read);
    // Failed, not Refused: the name itself is acceptable and only the write does not succeed.
    // Settings.ini has been written by then, and the old set keeps its content.
    EXPECT_EQ(SaveAs("Locked"), SaveSetOutcome::Failed);
    EXPECT_EQ(folder.Read("Locked.cfg"), "locked content");
    ASSERT_EQ(dialogs.Log().size(), 2u);
    EXPECT_EQ(dialogs.Log()[1], "message \"Tapwell v1.2\" Ok Exclamation: Could not write " +
                                    (folder / "Locked.cfg").string() + ": the file is read-only -> Ok (unscripted)");
}

TEST_F(SettingsSetsTest, ASetNameLinkedToAPipeIsNotWrittenThrough) {
    ASSERT_TRUE(test::MakeFifo(folder / "pipe"));
    std::filesystem::create_symlink("pipe", folder / "Linked.cfg");
    EXPECT_EQ(SaveAs("Linked"), SaveSetOutcome::Failed);
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(folder / "pipe")));
    ASSERT_EQ(dialogs.Log().size(), 2u);
    EXPECT_EQ(dialogs.Log()[1], "message \"Tapwell v1.2\" Ok Exclamation: Could not write " +
                                    (folder / "Linked.cfg").string() +
                                    ": it leads to a pipe (FIFO), not a regular file; it was left as it is -> Ok "
                                    "(unscripted)");
}

// Loading copies the set into Settings.ini, which must be read at the next start.
TEST_F(SettingsSetsTest, ASetLargerThanSettingsMayBeIsNotLoaded) {
    SettingsStore limited{folder / "Settings.ini", 100};
    SettingsSets limitedSets{limited, dialogs, folder.Path()};
    folder.Write("Settings.ini", "[StepCount]\r\n#=1\r\n");
    folder.Write("Big.cfg", "[StepCount]\r\n#=5\r\n[TextType]\r\n0=" + std::string(100, 'a') + "\r\n");
    dialogs.QueueAnswer(DialogAnswer::Yes);
    EXPECT_EQ(limitedSets.LoadSettingsSet("Big.cfg"), LoadSetOutcome::Failed);
    EXPECT_EQ(folder.Read("Settings.ini"), "[StepCount]\r\n#=1\r\n");
    ASSERT_EQ(dialogs.Log().size(), 2u);
    EXPECT_NE(dialogs.Log()[1].find("far larger than any settings file this program writes. The settings were not "
                                    "changed."),
              std::string::npos)
        << dialogs.Log()[1];
}

TEST_F(SettingsSetsTest, WhenTheStateCannotBeWrittenNoSetIsMade) {
    folder.Write("Settings.ini", "[FORM]\r\n");
    std::filesystem::permissions(settings.Path(), std::filesystem::perms::owner_read);
    // Calls the method directly instead of SaveAs, because the name box must not open once writing
    // the state has failed. The log therefore holds the failure and nothing else.
    EXPECT_EQ(sets.SaveSettingsSet(Values()), SaveSetOutcome::Failed);
    EXPECT_EQ(dialogs.Log(),
              std::vector<std::string>{"message \"Tapwell v1.2\" Ok Exclamation: Could not write " +
                                       settings.Path().string() + ": the file is read-only -> Ok (unscripted)"});
    EXPECT_EQ(FileNames(folder.Path()), std::set<std::string>{"Settings.ini"});
    EXPECT_EQ(folder.Read("Settings.ini"), "[FORM]\r\n");
}

TEST_F(SettingsSetsTest, ValuesComeFromTheApplicationState) {
    EngineState state;
    state.table.Edit() = table;
    state.single.Edit().job = job;
    state.run.Edit().onTop = false;
    state.run.Edit().totalClicks = "77";
    state.options.Edit().errorLogging = false;
    SettingsSetValues values = SettingsSetValues::From(state);
    // Comparing addresses proves that From refers to the table and job inside the state. The
    // values must not be used after that state is gone.
    EXPECT_EQ(&values.table, &*state.table);
    EXPECT_EQ(&values.job, &state.single->job);
    EXPECT_FALSE(values.onTop);
    EXPECT_EQ(values.totalClicks, "77");
    EXPECT_EQ(values.stepCount, "2");
    EXPECT_FALSE(values.errorLogging);
}

TEST(ListSettingsSets, CfgFilesOfAnyCaseSortedWithoutRegardToCase) {
    test::TempFolder folder;
    // Left out are "cfg", which has no dot, "x.cfg.bak", where the extension is not last, and the
    // other endings. The folder made below is left out although its name fits.
    for (const char* name : {"b.cfg", "a2.CFG", "A1.cfg", "c.Cfg", "notes.txt", "cfg", "x.cfg.bak", "Settings.ini"}) {
        folder.Write(name, "x");
    }
    std::filesystem::create_directory(folder / "dir.cfg");
    EXPECT_EQ(ListSettingsSets(folder.Path()), (std::vector<std::string>{"A1.cfg", "a2.CFG", "b.cfg", "c.Cfg"}));
}

TEST(ListSettingsSets, EmptyOrMissingFolderListsNothing) {
    test::TempFolder folder;
    EXPECT_TRUE(ListSettingsSets(folder.Path()).empty());
    // A missing folder gives an empty list; a plain directory_iterator would throw for it.
    EXPECT_TRUE(ListSettingsSets(folder / "missing").empty());
}

class LoadSettingsSetTest : public SettingsSetsTest {
protected:
    // The two texts are declared below but have initializers of their own, so they are ready
    // before this body runs. They differ, so a test can tell whether Settings.ini was replaced.
    LoadSettingsSetTest() {
        folder.Write("Settings.ini", kCurrent);
        folder.Write("Work.cfg", kSet);
    }
    const std::string kCurrent = "[StepCount]\r\n#=1\r\n";
    const std::string kSet = "[StepCount]\r\n#=5\r\n[X]\r\n0=1\r\n";
};

TEST_F(LoadSettingsSetTest, YesCopiesTheSetOverSettingsAndEndsTheProgram) {
    dialogs.QueueAnswer(DialogAnswer::Yes);
    // The closing box is logged after the question, and the set itself stays unchanged, so it can
    // be loaded again.
    LoadSetOutcome outcome = sets.LoadSettingsSet("Work.cfg");
    EXPECT_EQ(outcome, LoadSetOutcome::Loaded);
    EXPECT_TRUE(EndsProgram(outcome));
    EXPECT_EQ(folder.Read("Settings.ini"), kSet);
    EXPECT_EQ(folder.Read("Work.cfg"), kSet);
    EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{kLoadQuestion + " -> Yes", kTerminateBox}));
}

TEST_F(LoadSettingsSetTest, NoChangesNothing) {
    dialogs.QueueAnswer(DialogAnswer::No);
    LoadSetOutcome outcome = sets.LoadSettingsSet("Work.cfg");
    EXPECT_EQ(outcome, LoadSetOutcome::Declined);
    EXPECT_FALSE(EndsProgram(outcome));
    EXPECT_EQ(folder.Read("Settings.ini"), kCurrent);
    EXPECT_EQ(dialogs.Log(), std::vector<std::string>{kLoadQuestion + " -> No"});
}

TEST_F(LoadSettingsSetTest, AFailedCopyLeavesSettingsAsTheyWereAndTheProgramRunning) {
    struct Case {
        std::string name;
        std::function<void()> prepare;
        std::string message;
    };
    const std::vector<Case> cases{
        {"Gone.cfg", [] {},
         "Could not read " + (folder / "Gone.cfg").string() +
             ": No such file or directory. The settings were not changed."},
        {"Work.cfg", [this] { std::filesystem::permissions(settings.Path(), std::filesystem::perms::owner_read); },
         "Could not write " + settings.Path().string() + ": the file is read-only. The settings were not changed."},
        // Larger than Settings.ini may be: the size is looked at before anything is read (sparse: cheap).
        {"Huge.cfg",
         [this] {
             folder.Write("Huge.cfg", kSet);
             std::filesystem::resize_file(folder / "Huge.cfg", SettingsStore::kMaxFileBytes + 1);
         },
         "Could not read " + (folder / "Huge.cfg").string() +
             ": it is 64 MB, far larger than any settings file this program writes. The settings were not changed."},
        {"Pipe.cfg", [this] { ASSERT_TRUE(test::MakeFifo(folder / "Pipe.cfg")); },
         "Could not read " + (folder / "Pipe.cfg").string() +
             ": it is a pipe (FIFO), not a regular file. The settings were not changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.ClearLog();
        c.prepare();
        dialogs.QueueAnswer(DialogAnswer::Yes);
        LoadSetOutcome outcome = LoadSetOutcome::Loaded;
        EXPECT_TRUE(test::ReturnsWithoutAWriter(folder / c.name, [&] { outcome = sets.LoadSettingsSet(c.name); }));
        EXPECT_EQ(outcome, LoadSetOutcome::Failed);
        EXPECT_FALSE(EndsProgram(outcome));
        EXPECT_EQ(folder.Read("Settings.ini"), kCurrent);
        EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{
                                     kLoadQuestion + " -> Yes",
                                     "message \"Tapwell v1.2\" Ok Exclamation: " + c.message + " -> Ok (unscripted)"}));
    }
}

TEST_F(LoadSettingsSetTest, NamesThatAreNoSetAreRefusedBeforeTheQuestion) {
    // This file really exists, so the refusal can only come from its name.
    folder.Write("CON.cfg", kSet);
    // The part before the extension goes through the same name rules as in saving, hence the empty
    // name for ".cfg". No answer is queued, because the question must not be reached.
    const std::vector<std::pair<std::string, std::string>> refused{
        {"../Work.cfg", "it contains a path separator (/ or \\)"},
        {"CON.cfg", "the system reserves it for a device"},
        {"Settings.ini", "it is not a settings set (\"*.cfg\")"},
        {".cfg", "it is empty"},
    };
    for (const auto& [name, reason] : refused) {
        SCOPED_TRACE(name);
        dialogs.ClearLog();
        EXPECT_EQ(sets.LoadSettingsSet(name), LoadSetOutcome::Refused);
        EXPECT_EQ(dialogs.Log(),
                  std::vector<std::string>{"message \"Tapwell v1.2\" Ok Exclamation: The settings set \"" + name +
                                           "\" cannot be loaded: " + reason + ". -> Ok (unscripted)"});
        EXPECT_EQ(folder.Read("Settings.ini"), kCurrent);
    }
}

TEST_F(LoadSettingsSetTest, AnUpperCaseExtensionLoadsToo) {
    // The extension is compared without regard to case, in line with what ListSettingsSets offers.
    folder.Write("Old.CFG", kSet);
    dialogs.QueueAnswer(DialogAnswer::Yes);
    EXPECT_EQ(sets.LoadSettingsSet("Old.CFG"), LoadSetOutcome::Loaded);
    EXPECT_EQ(folder.Read("Settings.ini"), kSet);
}

}  // namespace
}  // namespace tapwell
