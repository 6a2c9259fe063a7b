#include "options/OptionsMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/TempFolder.h"
#include "platform/fake/ScriptedDialogs.h"
#include "settings/SettingsKeys.h"

namespace tapwell {
namespace {

using test::TempFolder;

class OptionsMenuTest : public ::testing::Test {
protected:
    std::string Stored(std::string_view key) const { return settings.ReadSetting(keys::kFormSection, key); }

    TempFolder folder;
    // Naming the path creates no file, which is why a test can take the absence of Settings.ini as
    // proof that nothing was written.
    SettingsStore settings{folder / "Settings.ini"};
    ScriptedDialogs dialogs;
    EngineState state;
    // Built last because it takes the state, settings and dialogs above; the tests inspect those
    // same objects after a click.
    OptionsMenu menu{state, settings, dialogs};
};

// One menu item, with member pointers to its click method and its mark so that a single loop can
// test them all. The design field is the mark's value in a fresh OptionMarks.
struct Toggle {
    const char* name;
    void (OptionsMenu::*click)();
    bool OptionMarks::*mark;
    bool design;
};

TEST_F(OptionsMenuTest, EachToggleFlipsOnlyItsOwnMarkAndWritesNothing) {
    const std::vector<Toggle> toggles{
        {"showcount", &OptionsMenu::showcount_Click, &OptionMarks::showCount, false},
        {"smoothpointer", &OptionsMenu::smoothpointer_Click, &OptionMarks::smoothPointer, false},
        {"StartMin", &OptionsMenu::StartMin_Click, &OptionMarks::startMin, true},
        {"errlog", &OptionsMenu::errlog_Click, &OptionMarks::errorLogging, false},
    };
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.name);
        state.options.Edit() = OptionMarks{};
        // Empties the set of pending changes after the reset and the previous round's clicks, so
        // that the check after the click sees that click's change alone.
        state.Changes().Take();
        EXPECT_EQ((*state.options).*t.mark, t.design);
        (menu.*t.click)();
        EXPECT_EQ((*state.options).*t.mark, !t.design);
        EXPECT_EQ(state.Changes().Take(), StateChanges{StateChange::Options});  // the window will draw the mark
        // The other marks are compared with their design state, which catches a click wired to a
        // neighbour's mark as well as one that changes two.
        for (const Toggle& other : toggles) {
            if (other.mark != t.mark) {
                EXPECT_EQ((*state.options).*other.mark, other.design) << other.name;
            }
        }
        (menu.*t.click)();
        EXPECT_EQ((*state.options).*t.mark, t.design);
    }
    EXPECT_FALSE(std::filesystem::exists(settings.Path()));
    EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(OptionsMenuTest, AutoStartIsWrittenAtTheClick) {
    // The mark and the file must agree after each click, without waiting for shutdown.
    menu.as1_Click();
    EXPECT_TRUE(state.options->autoStart);
    EXPECT_EQ(Stored(keys::kAutoStartKey), "yes");
    menu.as1_Click();
    EXPECT_FALSE(state.options->autoStart);
    EXPECT_EQ(Stored(keys::kAutoStartKey), "no");
    EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(OptionsMenuTest, AutoStartThatCannotBeStoredKeepsItsMarkAndSaysWhy) {
    folder.Write("Settings.ini", "[FORM]\r\nAutoStart=no\r\n");
    // The read-only file makes the write fail. The mark must then stay off, or the menu would show
    // a setting that the next start would not find.
    std::filesystem::permissions(settings.Path(), std::filesystem::perms::owner_read);
    menu.as1_Click();
    EXPECT_FALSE(state.options->autoStart);
    EXPECT_EQ(folder.Read("Settings.ini"), "[FORM]\r\nAutoStart=no\r\n");
    ASSERT_EQ(dialogs.Log().size(), 1u);
    // No answer was queued for this box, hence the "unscripted" at the end of the log entry.
    EXPECT_EQ(dialogs.Log()[0], "message \"Tapwell v1.2\" Ok Exclamation: Could not write " + settings.Path().string() +
                                    ": the file is read-only -> Ok (unscripted)");
}

TEST_F(OptionsMenuTest, ResetQuestionYesZeroesTheCounterAndNoKeepsIt) {
    state.run.Edit().totalClicks = "1234";
    // Drops the change made by setting up the counter; without this, the check that answering No
    // leaves nothing pending would fail.
    state.Changes().Take();
    EXPECT_EQ(menu.TotalClicksCaption(), "Total Clicks: 1234");
    dialogs.QueueAnswer(DialogAnswer::No);
    EXPECT_FALSE(menu.totclicks_Click());
    EXPECT_EQ(state.run->totalClicks, "1234");
    EXPECT_TRUE(state.Changes().Pending().Empty());
    dialogs.QueueAnswer(DialogAnswer::Yes);
    EXPECT_TRUE(menu.totclicks_Click());
    EXPECT_EQ(state.run->totalClicks, "0");
    EXPECT_EQ(menu.TotalClicksCaption(), "Total Clicks: 0");
    const std::string box = "message \"Tapwell v1.2\" YesNo None: Are you sure you want to reset click counter?";
    EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{box + " -> No", box + " -> Yes"}));
    // The counter is stored with the table, not at this click.
    EXPECT_FALSE(std::filesystem::exists(settings.Path()));
}

TEST(TotalClicksCaption, IsTheCounterAfterTheLabel) {
    EXPECT_EQ(TotalClicksCaption("0"), "Total Clicks: 0");
    EXPECT_EQ(TotalClicksCaption("98765"), "Total Clicks: 98765");
}

// The order in which ReadOptionMarks names the values it ignored. Marks() lists its fields in the
// same order.
const std::vector<std::string> kMarkKeys{"ErrorLog", "StartMin", "SmoothPointer", "ShowCount", "MouseSaver"};

// Every mark the opposite of its design state, so that "kept the design state" shows.
OptionMarks AllFlipped() {
    // Starts from the design state, so each line turns one default round. A reader that merely
    // leaves a mark alone is then caught, because the expected result is the design value.
    OptionMarks m;
    m.errorLogging = !m.errorLogging;
    m.startMin = !m.startMin;
    m.smoothPointer = !m.smoothPointer;
    m.showCount = !m.showCount;
    m.mouseSaver = !m.mouseSaver;
    return m;
}

// Covers the five marks stored as numbers; autoStart and startWithWindows are stored as words and
// are tested separately.
std::vector<bool> Marks(const OptionMarks& m) {
    return {m.errorLogging, m.startMin, m.smoothPointer, m.showCount, m.mouseSaver};
}

TEST(ReadOptionMarks, NumbersSetOrClearAndAnythingElseKeepsTheDesignState) {
    const OptionMarks design;
    struct Case {
        std::string stored;
        enum { Clear, Set, Design } outcome;
        // Whether the keys come back as ignored. An empty value keeps the design state like junk
        // does, but is not reported.
        bool reported;
    };
    // What counts is whether the number is zero, not its whole part: "0.5" sets a mark and "-0"
    // clears it. "1e999" is too large for a double and "0x1" is not taken as a number, so both are
    // treated like text.
    const std::vector<Case> cases{
        {"0", Case::Clear, false},     {"1", Case::Set, false},     {"-1", Case::Set, false},
        {"2", Case::Set, false},       {" 1 ", Case::Set, false},   {"0.0", Case::Clear, false},
        {"-0", Case::Clear, false},    {"0.5", Case::Set, false},   {"1e3", Case::Set, false},
        {"abc", Case::Design, true},   {"yes", Case::Design, true}, {"1x", Case::Design, true},
        {"1e999", Case::Design, true}, {"0x1", Case::Design, true}, {"", Case::Design, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored \"" + c.stored + "\"");
        std::string text = "[FORM]\r\n";
        // All five keys get the same value, so a single row tests it on each mark, whatever that
        // mark's default is.
        for (const std::string& key : kMarkKeys) text += key + "=" + c.stored + "\r\n";
        OptionMarks marks = AllFlipped();
        std::vector<std::string> ignored = ReadOptionMarks(ProfileFile::FromText(text), marks);
        std::vector<bool> expected = c.outcome == Case::Clear ? std::vector<bool>(5, false)
                                     : c.outcome == Case::Set ? std::vector<bool>(5, true)
                                                              : Marks(design);
        EXPECT_EQ(Marks(marks), expected);
        EXPECT_EQ(ignored, c.reported ? kMarkKeys : std::vector<std::string>{});
    }
}

TEST(ReadOptionMarks, MissingKeysKeepTheDesignStateSilentlyAndOthersStillApply) {
    OptionMarks marks = AllFlipped();
    std::vector<std::string> ignored =
        ReadOptionMarks(ProfileFile::FromText("[form]\r\nshowcount=1\r\nStartMin=junk\r\n"), marks);
    // The missing keys and the damaged StartMin return to the design state although all marks came
    // in flipped; only showCount differs from it. Damage in one key does not stop the others from
    // being applied.
    OptionMarks expected;
    expected.showCount = true;
    EXPECT_EQ(Marks(marks), Marks(expected));
    EXPECT_EQ(ignored, std::vector<std::string>{"StartMin"});
}

TEST(ReadSwitchMarks, OnlyAnExactYesChecks) {
    const std::vector<std::pair<std::string, bool>> cases{{"yes", true}, {"Yes", false}, {"YES", false}, {"no", false},
                                                          {"", false},   {"1", false},   {"yess", false}};
    for (const auto& [stored, checked] : cases) {
        SCOPED_TRACE(stored);
        OptionMarks marks;
        // Starting from the opposite value shows that the reader also clears a mark, as it must
        // for "Yes", "1" or an empty value.
        marks.autoStart = !checked;
        marks.startWithWindows = !checked;
        ReadSwitchMarks(ProfileFile::FromText("[FORM]\r\nAutoStart=" + stored + "\r\nAutoWindows=" + stored + "\r\n"),
                        marks);
        EXPECT_EQ(marks.autoStart, checked);
        EXPECT_EQ(marks.startWithWindows, checked);
    }
    // With only one of the two keys present, each mark must follow its own key.
    OptionMarks one;
    ReadSwitchMarks(ProfileFile::FromText("[FORM]\r\nAutoWindows=yes\r\n"), one);
    EXPECT_TRUE(one.startWithWindows);
    EXPECT_FALSE(one.autoStart);
}

TEST(WriteOptionMarks, WritesTheFiveKeysInShutDownOrder) {
    TempFolder folder;
    SettingsStore store(folder / "Settings.ini");
    OptionMarks marks;
    // These two are set against their defaults, while the 0, 0 and 1 of SmoothPointer, ShowCount
    // and MouseSaver come from the design state. The file order differs from kMarkKeys, so neither
    // list can stand in for the other.
    marks.errorLogging = true;
    marks.startMin = false;
    ASSERT_TRUE(WriteOptionMarks(store, marks));
    EXPECT_EQ(folder.Read("Settings.ini"),
              "[FORM]\r\nErrorLog=1\r\nSmoothPointer=0\r\nShowCount=0\r\nStartMin=0\r\nMouseSaver=1\r\n");
}

TEST(WriteOptionMarks, EveryCombinationReadsBackAsWritten) {
    // Five marks give 2^5 = 32 combinations, one bit for each. For example 18 = 16 + 2 sets
    // mouseSaver and startMin and clears the rest.
    for (int bits = 0; bits < 32; ++bits) {
        OptionMarks marks;
        marks.errorLogging = bits & 1;
        marks.startMin = bits & 2;
        marks.smoothPointer = bits & 4;
        marks.showCount = bits & 8;
        marks.mouseSaver = bits & 16;
        ProfileFile file;
        WriteOptionMarks(file, marks);
        // Flipped marks are the starting point, so a key lost on the way through the bytes leaves
        // the design value and fails in the combinations that differ from it.
        OptionMarks back = AllFlipped();
        EXPECT_TRUE(ReadOptionMarks(ProfileFile::FromBytes(file.ToBytes()), back).empty());
        EXPECT_EQ(Marks(back), Marks(marks)) << bits;
    }
}

// Ties a number item's click to the field it changes, the key it is stored under and the title of
// its question, so that mixing up two items shows.
struct NumberItem {
    const char* name;
    void (OptionsMenu::*click)();
    int OptionMarks::*number;
    std::string_view key;
    const char* title;
};
const NumberItem kNumberItems[] = {
    {"Random offset", &OptionsMenu::RandomOffset_Click, &OptionMarks::jitterPixels, keys::kJitterPixelsKey,
     OptionsMenu::kOffsetTitle},
    {"Random timing", &OptionsMenu::RandomTiming_Click, &OptionMarks::jitterPercent, keys::kJitterPercentKey,
     OptionsMenu::kTimingTitle},
    {"Mouse saver tolerance", &OptionsMenu::SaverTolerance_Click, &OptionMarks::saverTolerance,
     keys::kSaverToleranceKey, OptionsMenu::kToleranceTitle},
};

// Each number item offers the number in use, refuses what is not a whole
// number from 0 to 50 and asks again, and stores what it takes at once.
TEST_F(OptionsMenuTest, TheNumberItemsAskForZeroToFiftyAndStoreItAtOnce) {
    for (const NumberItem& item : kNumberItems) {
        SCOPED_TRACE(item.name);
        dialogs.ClearLog();
        for (const char* refused : {"51", "-1", "abc", "1e9"}) {
            dialogs.QueueInput(std::string(refused));
            dialogs.QueueAnswer(DialogAnswer::Ok);
        }
        dialogs.QueueInput(std::string("12"));
        (menu.*item.click)();
        EXPECT_EQ((*state.options).*item.number, 12);
        EXPECT_EQ(Stored(item.key), "12");
        ASSERT_EQ(dialogs.Requests().size(), 9u);
        EXPECT_EQ(dialogs.Requests()[0].title, item.title);
        EXPECT_EQ(dialogs.Requests()[0].defaultText, "0");
        EXPECT_EQ(dialogs.Requests()[1].text, OptionsMenu::kNumberRefused);

        // Cancel and an empty answer keep it; the number in use is offered.
        dialogs.ClearLog();
        dialogs.QueueInput(std::nullopt);
        (menu.*item.click)();
        dialogs.QueueInput(std::string(""));
        (menu.*item.click)();
        EXPECT_EQ((*state.options).*item.number, 12);
        EXPECT_EQ(dialogs.Requests()[0].defaultText, "12");

        dialogs.QueueInput(std::string("0"));
        (menu.*item.click)();
        EXPECT_EQ((*state.options).*item.number, 0);
        EXPECT_EQ(Stored(item.key), "0");
    }
}

// The message asks for a whole number from 0 to 50: a fraction is refused
// like any other text, not rounded into something the user did not type.
TEST_F(OptionsMenuTest, TypedNumbersAreTakenOnlyWhenWholeAndFromZeroToFifty) {
    struct Case {
        const char* typed;
        int taken;  // -1: refused
    };
    const Case cases[] = {{"2.5", -1}, {"12.5", -1}, {"0.4", -1}, {"5.0", -1}, {"5,0", -1}, {"3e1", -1},
                          {"+5", -1},  {"5 5", -1},  {"51", -1},  {"-0", -1},  {"7", 7},    {" 7 ", 7},
                          {"0", 0},    {"50", 50},   {"050", 50}, {"9", 9}};
    for (const NumberItem& item : kNumberItems) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(item.name) + " \"" + c.typed + "\"");
            state.options.Edit().*item.number = 9;
            dialogs.ClearLog();
            dialogs.QueueInput(std::string(c.typed));
            if (c.taken < 0) {
                dialogs.QueueAnswer(DialogAnswer::Ok);
                dialogs.QueueInput(std::nullopt);  // asked again: Cancel
            }
            (menu.*item.click)();
            if (c.taken < 0) {
                ASSERT_EQ(dialogs.Requests().size(), 3u);
                EXPECT_EQ(dialogs.Requests()[1].text, OptionsMenu::kNumberRefused);
                EXPECT_EQ((*state.options).*item.number, 9);
            } else {
                EXPECT_EQ(dialogs.Requests().size(), 1u);
                EXPECT_EQ((*state.options).*item.number, c.taken);
                EXPECT_EQ(Stored(item.key), std::to_string(c.taken));
            }
        }
    }
}

// Each item shows the number in use, as "MouseSaver: 60" shows the delay.
TEST(OptionsMenuCaptions, TheNumberItemsShowTheirNumberOrOff) {
    struct Case {
        std::string (*caption)(int);
        int number;
        const char* shown;
    };
    const Case cases[] = {
        {&OptionsMenu::OffsetCaption, 0, "Random offset: off\u2026"},
        {&OptionsMenu::OffsetCaption, 5, "Random offset: 5 px\u2026"},
        {&OptionsMenu::OffsetCaption, 50, "Random offset: 50 px\u2026"},
        {&OptionsMenu::TimingCaption, 0, "Random timing: off\u2026"},
        {&OptionsMenu::TimingCaption, 20, "Random timing: \u00b120 %\u2026"},
        {&OptionsMenu::ToleranceCaption, 0, "Mouse saver tolerance: off\u2026"},
        {&OptionsMenu::ToleranceCaption, 3, "Mouse saver tolerance: 3 px\u2026"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.caption(c.number), c.shown);
}

TEST_F(OptionsMenuTest, StoredNumbersAreReadAndDamagedOnesAreOffAndNamed) {
    struct Case {
        const char* stored;
        int number;
        bool ignored;
    };
    // 50 is the last number taken. 51 is not cut down to 50 but read as 0 and named, and so is -3.
    // " 2.5 " becomes 2 by rounding half to even, and an empty value gives 0 without being named.
    for (const Case& c : {Case{"", 0, false}, Case{"7", 7, false}, Case{"50", 50, false}, Case{"51", 0, true},
                          Case{"-3", 0, true}, Case{"lots", 0, true}, Case{" 2.5 ", 2, false}}) {
        SCOPED_TRACE(c.stored);
        ProfileFile file =
            ProfileFile::FromBytes(std::string("[FORM]\r\nJitterPixels=") + c.stored + "\r\nJitterPercent=" + c.stored +
                                   "\r\nSaverTolerance=" + c.stored + "\r\n");
        OptionMarks marks;
        // 9 is none of the expected results, so a 0 afterwards shows that the reader set the
        // number itself.
        marks.jitterPixels = marks.jitterPercent = marks.saverTolerance = 9;
        const std::vector<std::string> ignored = ReadVariationNumbers(file, marks);
        EXPECT_EQ(marks.jitterPixels, c.number);
        EXPECT_EQ(marks.jitterPercent, c.number);
        EXPECT_EQ(marks.saverTolerance, c.number);
        EXPECT_EQ(ignored, c.ignored ? (std::vector<std::string>{"JitterPixels", "JitterPercent", "SaverTolerance"})
                                     : std::vector<std::string>{});
    }
    // A file without the keys runs as before: all off.
    OptionMarks marks;
    EXPECT_TRUE(ReadVariationNumbers(ProfileFile::FromBytes("[FORM]\r\nLoop=no\r\n"), marks).empty());
    EXPECT_EQ(marks.jitterPixels + marks.jitterPercent + marks.saverTolerance, 0);
}

}  // namespace
}  // namespace tapwell
