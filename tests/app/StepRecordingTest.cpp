#include "app/StepRecording.h"

#include <gtest/gtest.h>

#include "app/Lifecycle.h"
#include "app/MenuMarks.h"
#include "helpers/AppFixture.h"
#include "platform/fake/FakeInputRecorder.h"
#include "settings/SettingsKeys.h"

namespace tapwell::test {
namespace {

// The main window sits at the top left, 259 x 214: clicks there are on the program.
class OwnWindow : public RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    // The right and bottom edges are outside: x = 258 is on the program, x = 259 is not.
    bool ContainsScreenPoint(ScreenPoint p) const override { return p.x >= 0 && p.x < 259 && p.y >= 0 && p.y < 214; }
};

// A stroke is either a named key with character 0, as here, or a character with NamedKey::None, as
// in Ch().
KeyStroke Key(NamedKey key, bool control = false) { return KeyStroke{key, 0, false, control, false}; }
KeyStroke Ch(char32_t c, bool control = false) { return KeyStroke{NamedKey::None, c, false, control, false}; }

// Clicks and loops are left out because they are the same for every recorded row: ExpectRows()
// checks them as "1" and "0".
struct ExpectedRow {
    std::string x, y, minutes, seconds;
    ClickButton button;
    bool typing;
    std::string text;
};

class StepRecordingTest : public AppFixture {
protected:
    StepRecordingTest() {
        desktop.SetRecorder(&recorder);
        app.SetWindowHost(&own);
        // Ten rows, more than most recordings here make, with clicks and loops unlike a recorded
        // row's, so that anything left of the old table shows up.
        SetSteps(std::vector<std::vector<std::string>>(10, {"5", "5", "0", "1", "2", "3"}));
    }
    // The recorder and this window go before the application, which would
    // otherwise read them once more as it ends the recording.
    ~StepRecordingTest() override {
        if (state.options->recordSteps) app.RecordSteps_Click();
        app.SetWindowHost(&window);
        desktop.SetRecorder(nullptr);
    }

    // Runs the script from now; times count from the moment recording is turned on.
    void StartRecording() {
        app.RecordSteps_Click();
        m_start = loop.Now();
    }
    // Times count from m_start, so StartRecording() has to be called first.
    void AtSecond(double s, std::function<void()> action) {
        loop.At(m_start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)),
                std::move(action));
    }
    void ExpectRows(const std::vector<ExpectedRow>& rows) {
        ASSERT_EQ(state.table->StepCountText(), std::to_string(rows.size()));
        // These two must hold before the loop below may read the rows by index.
        ASSERT_EQ(state.table->RowCount(), static_cast<int>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const Step& s = state.table->Row(static_cast<int>(i));
            const ExpectedRow& e = rows[i];
            EXPECT_EQ(s.x, e.x) << "row " << i;
            EXPECT_EQ(s.y, e.y) << "row " << i;
            EXPECT_EQ(s.minutes, e.minutes) << "row " << i;
            EXPECT_EQ(s.seconds, e.seconds) << "row " << i;
            EXPECT_EQ(s.clicks, "1") << "row " << i;
            EXPECT_EQ(s.loops, "0") << "row " << i;
            EXPECT_EQ(s.button, e.button) << "row " << i;
            EXPECT_EQ(s.typing, e.typing) << "row " << i;
            EXPECT_EQ(s.textToType, e.text) << "row " << i;
        }
    }

    FakeInputRecorder recorder{loop};
    OwnWindow own{state};
    TimePoint m_start{};
};

TEST_F(StepRecordingTest, AScriptedSessionFillsTheTableFromRowOne) {
    StartRecording();
    EXPECT_TRUE(state.options->recordSteps);
    EXPECT_TRUE(recorder.Listening());
    AtSecond(0.5, [&] { recorder.UserTypes(U"lost"); });  // before any click: no step to type it
    AtSecond(1.25, [&] { recorder.UserClick({400, 300}); });
    AtSecond(1.6, [&] {
        recorder.UserTypes(U"Hi!");
        recorder.UserKey(Key(NamedKey::Enter));
        recorder.UserKey(Ch('a', true));
    });
    AtSecond(2.0, [&] { recorder.UserClick({100, 100}, ClickButton::Right); });  // on the program: ignored
    AtSecond(3.0, [&] { recorder.UserClick({1023, 767}, ClickButton::Right); });
    AtSecond(40, [&] { recorder.UserKey(Key(NamedKey::F12)); });  // the program's own key: not typed
    AtSecond(75.34, [&] { recorder.UserClick({260, 5}); });
    AtSecond(76, [&] { recorder.UserTypes(U"+{é}"); });
    AtSecond(77, [&] {
        recorder.UserKey(Key(NamedKey::Escape));
        recorder.UserTypes(U"after");
        recorder.UserClick({600, 600});
    });
    AtSecond(78, [&] { recorder.UserClick({700, 700}); });
    loop.RunFor(std::chrono::seconds(80));

    ExpectRows({{"400", "300", "0", "1.3", ClickButton::Left, true, "Hi!{ENTER}^a"},
                {"1023", "767", "0", "1.8", ClickButton::Right, false, ""},
                {"260", "5", "1", "12.3", ClickButton::Left, true, "{+}{{}é{}}"}});
    EXPECT_FALSE(state.options->recordSteps);
    EXPECT_FALSE(recorder.Listening());
    EXPECT_EQ(state.hint->text, "");
    const std::vector<std::string> counts = {"Rec 0, Esc ends", "Rec 1, Esc ends", "Rec 2, Esc ends", "Rec 3, Esc ends",
                                             ""};
    EXPECT_EQ(own.hints, counts);
}

// The user crosses the window to reach the menu while recording: its hover
// hints must not take the line from the count and the way to end it.
TEST_F(StepRecordingTest, HoverHintsLeaveTheRecordingsHintAndReturnAfterIt) {
    StartRecording();
    AtSecond(1, [&] { recorder.UserClick({400, 300}); });
    loop.RunFor(std::chrono::seconds(2));
    for (const char* hover : {"START", "X-AXIS", ""}) {
        app.ShowHint(hover);
        EXPECT_EQ(state.hint->text, "Rec 1, Esc ends") << hover;
    }
    app.RecordSteps_Click();
    EXPECT_EQ(state.hint->text, "");
    app.ShowHint("START");
    EXPECT_EQ(state.hint->text, "START");
}

TEST_F(StepRecordingTest, TheRecordedTableRunsWithTheRecordedWaits) {
    StartRecording();
    AtSecond(1.25, [&] { recorder.UserClick({400, 300}); });
    AtSecond(3.0, [&] { recorder.UserClick({500, 310}, ClickButton::Right); });
    AtSecond(4.0, [&] { recorder.UserKey(Key(NamedKey::Escape)); });
    loop.RunFor(std::chrono::seconds(5));
    ASSERT_EQ(state.table->StepCount(), 2);

    const TimePoint runStart = loop.Now();
    app.Command2_Click();
    // The run is over when Command2_Click() returns, since the virtual loop advances inside the
    // call.
    ASSERT_EQ(desktop.ClickTimes().size(), 2u);
    const auto since = [&](Clock::duration elapsed) {
        // Click times are kept as durations from the loop's kStart, so they are turned into
        // seconds from the start of this run.
        return std::chrono::duration<double>(VirtualEventLoop::kStart + elapsed - runStart).count();
    };
    EXPECT_NEAR(since(desktop.ClickTimes()[0]), 1.3, 0.02);
    EXPECT_NEAR(since(desktop.ClickTimes()[1]) - since(desktop.ClickTimes()[0]), 1.8, 0.02);
    EXPECT_EQ(desktop.LeftClicks(), 1);
    EXPECT_EQ(desktop.RightClicks(), 1);
}

TEST_F(StepRecordingTest, TheItemAgainEndsItAndKeepsTheKeysTypedUntilThen) {
    StartRecording();
    AtSecond(1, [&] { recorder.UserClick({300, 300}); });
    AtSecond(2, [&] { recorder.UserTypes(U"ok"); });
    loop.RunUntil(m_start + std::chrono::milliseconds(2005));  // typed, not yet polled
    // Ending the recording first takes up the keys still waiting, so "ok" reaches the row although
    // no poll came after it.
    app.RecordSteps_Click();
    EXPECT_FALSE(state.options->recordSteps);
    EXPECT_FALSE(recorder.Listening());
    recorder.UserClick({400, 400});
    loop.RunFor(std::chrono::seconds(1));
    ExpectRows({{"300", "300", "0", "1.0", ClickButton::Left, true, "ok"}});
    EXPECT_EQ(state.hint->text, "");
}

TEST_F(StepRecordingTest, TurningItOnAgainStartsAFreshRecording) {
    StartRecording();
    AtSecond(1, [&] { recorder.UserClick({300, 300}); });
    AtSecond(2, [&] { recorder.UserClick({301, 301}); });
    loop.RunFor(std::chrono::seconds(3));
    app.RecordSteps_Click();
    StartRecording();
    AtSecond(0.5, [&] { recorder.UserClick({900, 20}, ClickButton::Right); });
    loop.RunFor(std::chrono::seconds(1));
    app.RecordSteps_Click();
    EXPECT_EQ(recorder.Starts(), 2);
    // The first recording's two rows are gone, and the wait counts from the second start.
    ExpectRows({{"900", "20", "0", "0.5", ClickButton::Right, false, ""}});
}

TEST_F(StepRecordingTest, ARecordingWithoutClicksLeavesTheTableAlone) {
    StartRecording();
    AtSecond(1, [&] { recorder.UserTypes(U"abc"); });
    AtSecond(2, [&] { recorder.UserClick({10, 10}); });  // on the program
    loop.RunFor(std::chrono::seconds(3));
    app.RecordSteps_Click();
    // The fixture's ten rows are still there: without a recorded click there is nothing to replace
    // them.
    EXPECT_EQ(state.table->StepCountText(), "10");
    EXPECT_EQ(state.table->Row(9).x, "5");
}

TEST_F(StepRecordingTest, ClosingEndsItAndStoresTheRecordedTable) {
    StartRecording();
    AtSecond(1, [&] { recorder.UserClick({321, 654}); });
    AtSecond(1.5, [&] { recorder.UserTypes(U"x"); });
    loop.RunUntil(m_start + std::chrono::milliseconds(1505));  // the key is not yet taken
    // Between them the two closing calls must collect the waiting "x" and end the recording before
    // the table is stored, or the text would be missing from the file.
    app.Life().FormQueryUnload();
    app.Life().FormUnload();
    EXPECT_FALSE(state.options->recordSteps);
    EXPECT_FALSE(recorder.Listening());
    SettingsStore& settings = app.Settings();
    EXPECT_EQ(settings.ReadSetting(keys::kStepCountSection, keys::kStepCountKey), "1");
    EXPECT_EQ(settings.ReadSetting("X", "0"), "321");
    EXPECT_EQ(settings.ReadSetting("Y", "0"), "654");
    EXPECT_EQ(settings.ReadSetting("SEC", "0"), "1.0");
    EXPECT_EQ(settings.ReadSetting("TextType", "0"), "x");
    EXPECT_EQ(settings.ReadSetting("TextSendEnabled", "0"), "1");
    // Not a setting: nothing records at the next start.
    EXPECT_EQ(settings.ReadSetting(keys::kFormSection, "RecordSteps"), "");
}

TEST(StepRecordingLifetime, TheProgramGoingAwayStopsTheListening) {
    TempFolder folder;
    VirtualEventLoop loop;
    FakeDesktop desktop;
    FakeInputRecorder recorder{loop};
    desktop.SetRecorder(&recorder);
    ScriptedDialogs dialogs{&loop};
    RecordingShell shell;
    FakeSystemInfo system;
    FakeAutostart autostart;
    {
        // The inner block ends the application's life while the recorder still exists and can be
        // asked. The fixture could not show this, as its application outlives the test body.
        Tapwell app{TapwellServices{desktop, loop, dialogs, shell, system, autostart}, folder.Path()};
        app.RecordSteps_Click();
        EXPECT_TRUE(recorder.Listening());
    }
    EXPECT_FALSE(recorder.Listening());
}

TEST_F(StepRecordingTest, AStartEndsItBeforeTheRunClicks) {
    StartRecording();
    AtSecond(1, [&] { recorder.UserClick({300, 300}); });
    loop.RunFor(std::chrono::seconds(2));
    // Starting a run ends the recording first, so that the run's own clicks cannot be taken for
    // new steps.
    app.Command2_Click();
    EXPECT_FALSE(state.options->recordSteps);
    EXPECT_FALSE(recorder.Listening());
    EXPECT_EQ(desktop.LeftClicks(), 1);
    ExpectRows({{"300", "300", "0", "1.0", ClickButton::Left, false, ""}});
}

// A click that would need a row more than the table holds ends the
// recording, with a word to the user: the last row keeps the keys typed
// before it, and nothing heard after it is recorded.
TEST_F(StepRecordingTest, TheRecordingEndsWithAMessageAtTheTablesLastRow) {
    StartRecording();
    AtSecond(1, [&] {
        for (int i = 0; i < kMaxSteps; ++i) recorder.UserClick({300 + i % 500, 300});
        recorder.UserTypes(U"z");
        for (int i = 0; i < 5; ++i) recorder.UserClick({800, 600});
        recorder.UserTypes(U"y");
    });
    loop.RunFor(std::chrono::seconds(2));
    EXPECT_EQ(state.table->StepCountText(), "32768");
    EXPECT_EQ(state.table->RowCount(), kMaxSteps);
    EXPECT_FALSE(state.options->recordSteps);
    EXPECT_FALSE(recorder.Listening());
    EXPECT_EQ(state.hint->text, "");
    const Step& last = state.table->Row(kMaxSteps - 1);
    EXPECT_EQ(last.x, std::to_string(300 + (kMaxSteps - 1) % 500));
    EXPECT_EQ(last.seconds, "0.0");
    EXPECT_EQ(last.textToType, "z");
    EXPECT_EQ(state.table->Row(0).seconds, "1.0");
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].text, "Recording ended: the table holds 32768 steps, the most it can.");
    EXPECT_EQ(dialogs.Requests()[0].icon, MessageIcon::Information);
}

// A step's keys fill its text to type as far as the editor's box takes
// (32,767 UTF-16 units); the key that would pass that ends the recording
// with a message, and is not cut in half. Each step has its own room.
struct TextRoom {
    const char* name;
    std::vector<std::u32string> typed;  // after each click, one click each
    std::vector<std::string> texts;     // the rows' texts afterwards
    bool ends;                          // else a last click and "z" make one more row
};

std::ostream& operator<<(std::ostream& out, const TextRoom& t) { return out << t.name; }

class StepRecordingTextRoomTest : public StepRecordingTest, public ::testing::WithParamInterface<TextRoom> {};

TEST_P(StepRecordingTextRoomTest, AStepsKeysStopAtTheEditorsLimit) {
    const TextRoom& t = GetParam();
    StartRecording();
    AtSecond(1, [&] {
        for (const std::u32string& keys : t.typed) {
            recorder.UserClick({400, 400});
            recorder.UserTypes(keys);
        }
        recorder.UserClick({500, 500});
        recorder.UserTypes(U"z");
    });
    loop.RunFor(std::chrono::seconds(2));
    std::vector<std::string> texts;
    for (int i = 0; i < state.table->RowCount(); ++i) texts.push_back(state.table->Row(i).textToType);
    std::vector<std::string> expected = t.texts;
    if (!t.ends) expected.push_back("z");
    ASSERT_EQ(texts.size(), expected.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].size(), expected[i].size()) << "row " << i;
        EXPECT_TRUE(texts[i] == expected[i]) << "row " << i;
    }
    EXPECT_EQ(state.options->recordSteps, !t.ends);
    if (t.ends) {
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(dialogs.Requests()[0].text,
                  "Recording ended: step " + std::to_string(t.typed.size()) +
                      "'s text to type would pass 32767 characters, the most a step takes.");
    } else {
        EXPECT_TRUE(dialogs.Requests().empty());
    }
}

std::u32string As(std::size_t n) { return std::u32string(n, U'a'); }

INSTANTIATE_TEST_SUITE_P(
    Texts, StepRecordingTextRoomTest,
    ::testing::Values(TextRoom{"AKeyPastTheRoomEnds", {As(32767) + U"b"}, {std::string(32767, 'a')}, true},
                      TextRoom{"AKeyIsNotCutInHalf", {As(32765) + U"+"}, {std::string(32765, 'a')}, true},
                      TextRoom{"AWideCharacterThatFitsIsKept",
                               {As(32765) + U"\U0001F600"},
                               {std::string(32765, 'a') + "\xF0\x9F\x98\x80"},
                               false},
                      TextRoom{
                          "AWideCharacterCountsTwice", {As(32766) + U"\U0001F600"}, {std::string(32766, 'a')}, true},
                      TextRoom{"EachStepHasItsOwnRoom",
                               {As(32767), As(2), As(32767)},
                               {std::string(32767, 'a'), "aa", std::string(32767, 'a')},
                               false},
                      TextRoom{"TheLaterStepIsNamed", {As(3), As(32768)}, {"aaa", std::string(32767, 'a')}, true}),
    [](const ::testing::TestParamInfo<TextRoom>& info) { return std::string(info.param.name); });

TEST_F(StepRecordingTest, WithoutARecorderTheItemDoesNothing) {
    desktop.SetRecorder(nullptr);
    EXPECT_FALSE(app.CanRecordSteps());
    app.RecordSteps_Click();
    EXPECT_FALSE(state.options->recordSteps);
}

TEST_F(StepRecordingTest, TheMenuMarkFollowsTheRecording) {
    auto mark = [&] {
        for (const MenuMark& m : MenuMarks(state))
            if (std::string(m.item) == "recsteps") return m.checked;
        // A missing entry is reported as a failure, since the false returned here would otherwise
        // pass for an unchecked mark.
        ADD_FAILURE() << "no mark for recsteps";
        return false;
    };
    EXPECT_TRUE(app.CanRecordSteps());
    EXPECT_FALSE(mark());
    app.RecordSteps_Click();
    EXPECT_TRUE(mark());
    recorder.UserKey(Key(NamedKey::Escape));
    // Escape takes effect when the keys are next polled; 50 ms leaves time for that.
    loop.RunFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(mark());
}

TEST(StepRecordingWaits, SplitsIntoMinutesAndTenthsOfSeconds) {
    // The wait is rounded to tenths, halves upwards, before it is split. So 59950 ms becomes 60.0
    // s and carries over to 1 minute 0.0, and never reads "60.0" seconds. Minutes are not turned
    // into hours, and a negative wait counts as zero.
    const std::vector<std::tuple<int, std::string, std::string>> cases = {
        {0, "0", "0.0"},      {49, "0", "0.0"},       {50, "0", "0.1"},     {1250, "0", "1.3"},
        {75340, "1", "15.3"}, {59949, "0", "59.9"},   {59950, "1", "0.0"},  {600000, "10", "0.0"},
        {-5, "0", "0.0"},     {3599960, "60", "0.0"}, {119999, "2", "0.0"},
    };
    for (const auto& [ms, minutes, seconds] : cases) {
        std::string m, s;
        StepRecording::SplitWait(Milliseconds(ms), m, s);
        EXPECT_EQ(m, minutes) << ms;
        EXPECT_EQ(s, seconds) << ms;
    }
}

}  // namespace
}  // namespace tapwell::test
