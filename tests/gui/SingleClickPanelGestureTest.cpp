// Gestures on the Single-Click panel of the main window, made through the
// window system offscreen, over the application on fakes.
#include <gtest/gtest.h>

#include <optional>

#include "app/SingleClickEditor.h"
#include "common/Version.h"
#include "helpers/MainWindowFixture.h"
#include "settings/SettingsKeys.h"

namespace tapwell::test {
namespace {

// Works the Single-Click panel as a user would and compares four places: the fields on the window,
// the job in the state, the desktop log and the dialog log. Tests switch to single-click mode with
// EnablePanel, which also empties the job, then fill the state or type, and use the panel's
// pictures to start a run, switch the loop or open the click-type menu. Answers and texts for
// dialogs are queued before the gesture that asks for them. Three test classes derived from the
// common fixture run one body over a table of cases.
constexpr const char* kJobFields[] = {"Text3", "Text4", "Text5", "Text6", "Text7"};

// Gives a reference into the job, so callers pass state.single.Edit().job even to read. Text7 has
// no comparison of its own: whatever name is not matched above ends at clicks.
std::string& JobText(SingleClickJob& job, const QString& name) {
    if (name == "Text3") return job.x;
    if (name == "Text4") return job.y;
    if (name == "Text5") return job.minutes;
    if (name == "Text6") return job.seconds;
    return job.clicks;
}

// The log entry of one warning about a non-numeric text, ending with the queued Ok; tests repeat
// it once per expected warning.
const std::string kOnlyNumbersLine =
    "message \"" + AppCaption() + "\" Ok Exclamation: " + SingleClickEditor::kOnlyNumbers + " -> Ok";

class SingleClickPanelGestureTest : public MainWindowFixture {
protected:
    // Single-click mode, as the main menu's switch makes it, with every field empty.
    void EnablePanel() {
        // The menu item toggles, so it is triggered only out of single mode; a test that calls
        // this in a loop would otherwise switch back on every second round.
        if (!state.layout->singleMode) mainWindow.MenuItem("OneOrMulti")->trigger();
        ShowState();
        ASSERT_TRUE(mainWindow.SinglePanel()->isEnabled());
        state.single.Edit().job = SingleClickJob{};
        ShowState();
    }
    EntryField* Field(const QString& name) { return Named<EntryField>(name); }
    // Types into a field the way a user does: click into it, then the keys.
    void TypeInto(const QString& name, const QString& keys) {
        EntryField* field = Field(name);
        UserClick(field);
        // The click lands somewhere in the text; End makes the keys go behind what is already
        // there.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, keys);
    }
    // Opens the click-type menu with a press on its marker and chooses an item.
    void ChooseClickType(const QString& item, std::function<void(QMenu*)> onOpen = {}) {
        // Has to exist before the press that opens the menu. An empty item name opens the menu,
        // runs onOpen and chooses nothing, which tests use to look at the menu without changing
        // it.
        PopupChooser chooser(item, std::move(onOpen));
        auto* marker = Named<PictureWidget>("Image16");
        UserPress(marker);
        UserRelease(marker);
        EXPECT_EQ(chooser.menuName, "tc");
        EXPECT_EQ(chooser.chosen, !item.isEmpty()) << item.toStdString();
    }
};

TEST_F(SingleClickPanelGestureTest, TheDisabledPanelTakesNoTyping) {
    ASSERT_FALSE(mainWindow.SinglePanel()->isEnabled());  // multi-click mode at start
    // A preset 5 tells an untouched field from an emptied one, and the letter in 1a would bring a
    // warning if the typing got through.
    state.single.Edit().job.x = "5";
    ShowState();
    TypeInto("Text3", "1a");
    EXPECT_EQ(Field("Text3")->text(), "5");
    EXPECT_EQ(state.single->job.x, "5");
    EXPECT_TRUE(dialogs.Log().empty());
}

struct TypingCase {
    const char* field;
    const char* keys;
    const char* shown;  // the field's text afterwards
    int warnings;       // "Only numbers!" boxes
};
// GoogleTest finds PrintTo through the namespace of TypingCase and uses it to show the case in
// messages instead of raw bytes.
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.field << " \"" << c.keys << "\""; }

class SingleClickTypingTest : public SingleClickPanelGestureTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(SingleClickTypingTest, EveryChangeIsCheckedAndTheSecondsStopAtSixty) {
    const TypingCase& c = GetParam();
    EnablePanel();
    // Each expected warning uses up one answer, so as many are queued beforehand.
    for (int i = 0; i < c.warnings; ++i) dialogs.QueueAnswer(DialogAnswer::Ok);
    TypeInto(c.field, c.keys);
    EXPECT_EQ(Field(c.field)->text().toStdString(), c.shown);
    EXPECT_EQ(JobText(state.single.Edit().job, c.field), c.shown);
    EXPECT_EQ(dialogs.Log(), std::vector<std::string>(static_cast<size_t>(c.warnings), kOnlyNumbersLine));
    // The refused text stays, and so does the focus.
    EXPECT_EQ(QApplication::focusWidget(), Field(c.field));
    // Catches a keystroke written to another field's part of the job.
    for (const char* other : kJobFields) {
        if (QString(other) == c.field) continue;
        EXPECT_EQ(JobText(state.single.Edit().job, other), "") << other;
    }
}

// Traces: 1a is numeric at 1 and refused at 1a, one warning; a2 is refused at a and again at a2,
// two. 75 in Text6 is 7, then 75, which becomes 60, while the same keys in Text5 stay 75, as the
// cap belongs to the seconds.
INSTANTIATE_TEST_SUITE_P(Fields, SingleClickTypingTest,
                         ::testing::Values(TypingCase{"Text3", "12", "12", 0}, TypingCase{"Text3", "1a", "1a", 1},
                                           TypingCase{"Text3", "a2", "a2",
                                                      2},  // each change while not numeric warns again
                                           TypingCase{"Text4", "x", "x", 1}, TypingCase{"Text5", "5q", "5q", 1},
                                           TypingCase{"Text7", "3!", "3!", 1}, TypingCase{"Text6", "z", "z", 1},
                                           TypingCase{"Text6", "75", "60", 0}, TypingCase{"Text6", "59", "59", 0},
                                           TypingCase{"Text6", "61", "60", 0}, TypingCase{"Text6", "60", "60", 0},
                                           TypingCase{"Text6", "999", "60", 0},  // 99 becomes 60, then 609 becomes 60
                                           TypingCase{"Text6", "60.5", "60", 0}, TypingCase{"Text5", "75", "75", 0},
                                           TypingCase{"Text7", "500", "500", 0}),
                         [](const ::testing::TestParamInfo<TypingCase>& info) {
                             // Test names may hold letters, digits and underscores and must be
                             // unique, so other characters become an underscore: 3! in Text7 gives
                             // Text7_3_. Two cases of one field that differ in punctuation alone
                             // would clash. The cast keeps isalnum away from negative values,
                             // which it does not accept.
                             std::string name = std::string(info.param.field) + "_";
                             for (const char* k = info.param.keys; *k; ++k)
                                 name += std::isalnum(static_cast<unsigned char>(*k)) ? *k : '_';
                             return name;
                         });

TEST_F(SingleClickPanelGestureTest, AStoredPositionLongerThanTheTypingLimitIsShownWhole) {
    EnablePanel();
    state.single.Edit().job.x = "-1280";  // left of the primary screen
    state.single.Edit().job.y = "-1024";
    ShowState();
    EXPECT_EQ(Field("Text3")->text(), "-1280");
    EXPECT_EQ(Field("Text4")->text(), "-1024");
    // The five characters of -1280 are already past the limit of four for typing, so the 5 is
    // dropped.
    TypeInto("Text3", "5");
    EXPECT_EQ(state.single->job.x, "-1280");
    TypeInto("Text4", "");
    // Two deletions turn -1024 into -10; the first 7 makes -107, four characters, and the second 7
    // finds no room.
    QTest::keyClick(Field("Text4"), Qt::Key_Backspace);
    QTest::keyClick(Field("Text4"), Qt::Key_Backspace);
    QTest::keyClicks(Field("Text4"), "77");
    EXPECT_EQ(state.single->job.y, "-107");
}

TEST_F(SingleClickPanelGestureTest, FieldsFoundEmptyAtStartTurnRedAndNavyAgainWhenEntered) {
    EnablePanel();
    // Leaves four fields empty, so Text7 serves as the one that must stay navy.
    state.single.Edit().job.clicks = "1";
    ShowState();
    dialogs.QueueAnswer(DialogAnswer::Ok);  // the message about the empty fields
    auto* start = Named<PictureWidget>("Image9");
    UserClick(start);
    QApplication::processEvents();  // the run starts after the release
    ASSERT_EQ(dialogs.Log().size(), 1u);
    EXPECT_TRUE(desktop.Log().empty());
    // Inside the frame, clear of any text.
    auto background = [](EntryField* field) { return QPoint(field->width() - 4, 3); };
    const std::vector<QString> marked = {"Text3", "Text4", "Text5", "Text6"};
    for (const QString& name : marked) {
        EXPECT_EQ(ShownColour(Field(name), background(Field(name))), Colour(kRed)) << name.toStdString();
    }
    EXPECT_EQ(ShownColour(Field("Text7"), background(Field("Text7"))), Colour(kNavy));
    // Entering each field in turn takes its mark away and leaves the others.
    for (size_t entered = 0; entered < marked.size(); ++entered) {
        UserClick(Field(marked[entered]));
        QApplication::processEvents();
        // With entered at 1, Text3 and Text4 must be navy and Text5 and Text6 still red.
        for (size_t i = 0; i < marked.size(); ++i) {
            EXPECT_EQ(ShownColour(Field(marked[i]), background(Field(marked[i]))), Colour(i <= entered ? kNavy : kRed))
                << "after " << marked[entered].toStdString() << ": " << marked[i].toStdString();
        }
    }
}

TEST_F(SingleClickPanelGestureTest, MovingOverTheFieldsShowsTheirHints) {
    EnablePanel();
    state.single.Edit().job = SingleClickJob{"12", "34", "5", "6", "7"};
    ShowState();
    struct Case {
        const char* widget;
        const char* hint;
    };
    for (Case c : {Case{"Text3", "X= 12"}, Case{"Text4", "Y= 34"}, Case{"Text5", "MINS"}, Case{"Text6", "SECS"},
                   Case{"Text7", "CLICKS"}, Case{"Image9", "START"}, Case{"Image11", "LOOP"}}) {
        // Put back each round so that the hint of the previous widget cannot pass for the new one.
        state.hint.Edit().text = "before";
        ShowState();
        UserMove(Named<QWidget>(c.widget));
        EXPECT_EQ(HintLine().toStdString(), c.hint) << c.widget;
    }
    EXPECT_EQ(Field("Text7")->toolTip(), "# of clicks");
}

TEST_F(SingleClickPanelGestureTest, EachClickOnLoopSwitchesItAndSwitchingOffStopsTheRun) {
    EnablePanel();
    auto* loopSwitch = Named<PictureWidget>("Image11");
    const QImage off = loopSwitch->grab().toImage();
    for (bool expected : {true, false, true, false}) {
        // Cleared each round: the second round's switch-off sets it, and the third round expects
        // it to be false after switching on.
        state.run.Edit().stopRequested = false;
        UserClick(loopSwitch);
        QApplication::processEvents();
        EXPECT_EQ(state.single->loop, expected);
        // Switching off runs StopRun even when nothing runs; switching on does not.
        EXPECT_EQ(state.run->stopRequested, !expected);
        EXPECT_EQ(loopSwitch->grab().toImage() == off, !expected);
    }
}

// --- The click-type menu ----------------------------------------------------------

TEST_F(SingleClickPanelGestureTest, TheClickTypeMenuKeepsExactlyOneButtonChecked) {
    struct Case {
        std::vector<QString> choices;
        bool left;
    };
    // Choosing rctc twice keeps right checked, so an item sets its button and does not toggle it.
    const Case cases[] = {
        {{"rctc"}, false},         {{"lctc"}, true},          {{"rctc", "lctc"}, true},
        {{"rctc", "rctc"}, false}, {{"lctc", "rctc"}, false},
    };
    for (const Case& c : cases) {
        EnablePanel();
        // EnablePanel resets the job and not the button choice, which would carry over from the
        // previous case.
        state.single.Edit().leftClick = true;
        state.single.Edit().rightClick = false;
        ShowState();
        for (const QString& item : c.choices) ChooseClickType(item);
        std::string trace;
        for (const QString& item : c.choices) trace += item.toStdString() + " ";
        EXPECT_EQ(state.single->leftClick, c.left) << trace;
        EXPECT_EQ(state.single->rightClick, !c.left) << trace;
        // The menu shows the same marks the next time it opens.
        ChooseClickType("", [&](QMenu*) {
            EXPECT_EQ(mainWindow.MenuItem("lctc")->isChecked(), c.left) << trace;
            EXPECT_EQ(mainWindow.MenuItem("rctc")->isChecked(), !c.left) << trace;
            EXPECT_FALSE(mainWindow.MenuItem("sttc")->isChecked()) << trace;
        });
    }
    EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(SingleClickPanelGestureTest, TheMarkerHidesWhileItsMenuIsOpen) {
    EnablePanel();
    auto* marker = Named<PictureWidget>("Image16");
    const QImage shown = marker->grab().toImage();
    QImage whileOpen;
    // The callback runs while the menu is open, so this grab sees the marker in its hidden state;
    // the last check sees the picture come back.
    ChooseClickType("", [&](QMenu*) { whileOpen = marker->grab().toImage(); });
    EXPECT_NE(whileOpen, shown);
    EXPECT_EQ(marker->grab().toImage(), shown);
}

struct RunCase {
    const char* name;
    std::vector<QString> choices;  // items of the click-type menu, in order
    std::vector<std::string> clicks;
    bool sendsText;
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class SingleClickRunTest : public SingleClickPanelGestureTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(SingleClickRunTest, StartClicksWithTheButtonChosenInTheMenuAndSendsTheTextOnce) {
    const RunCase& c = GetParam();
    EnablePanel();
    state.single.Edit().job = SingleClickJob{"10", "20", "0", "0", "2"};
    ShowState();
    for (const QString& item : c.choices) {
        // Choosing sttc asks for the text at once, so the input is queued just for that item.
        if (item == "sttc") dialogs.QueueInput(std::string("hi"));
        ChooseClickType(item);
    }
    UserClick(Named<PictureWidget>("Image9"));
    QApplication::processEvents();  // the run starts after the release
    std::vector<std::string> expected{"set 10,20"};
    expected.insert(expected.end(), c.clicks.begin(), c.clicks.end());
    // Sending text adds one left click of its own, even with the right button chosen:
    // RightAndSendText logs set, right, right, left, then keys: h i.
    if (c.sendsText) {
        expected.push_back("left 10,20");
        expected.push_back("keys: h i");
    }
    EXPECT_EQ(desktop.Log(), expected);
    // The text goes out once: the item is unchecked again and the text stays stored.
    EXPECT_FALSE(state.single->sendText);
    ChooseClickType("", [](QMenu*) {});
    EXPECT_FALSE(mainWindow.MenuItem("sttc")->isChecked());
    // The setting outlives the run; in the cases without text it was not written and reads as
    // empty.
    EXPECT_EQ(app.Settings().ReadSetting(keys::kSendTextSection, keys::kSendTextKey), c.sendsText ? "hi" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Choices, SingleClickRunTest,
    ::testing::Values(RunCase{"LeftAtStart", {}, {"left 10,20", "left 10,20"}, false},
                      RunCase{"Right", {"rctc"}, {"right 10,20", "right 10,20"}, false},
                      RunCase{"RightThenLeft", {"rctc", "lctc"}, {"left 10,20", "left 10,20"}, false},
                      RunCase{"SendText", {"sttc"}, {"left 10,20", "left 10,20"}, true},
                      RunCase{"RightAndSendText", {"rctc", "sttc"}, {"right 10,20", "right 10,20"}, true}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

// A missing answer stands for Cancel and an empty one for an accepted dialog with no text; checked
// is the state expected of the item.
struct SendTextCase {
    const char* name;
    std::string stored;
    std::optional<std::string> answer;
    bool checked;
};
void PrintTo(const SendTextCase& c, std::ostream* os) { *os << c.name; }

class SendTextTest : public SingleClickPanelGestureTest, public ::testing::WithParamInterface<SendTextCase> {};

TEST_P(SendTextTest, SendTextAsksForTheTextStoresItAndChecksTheItemWhenThereIsOne) {
    const SendTextCase& c = GetParam();
    EnablePanel();
    // Stored first, as the dialog offers this text as its default.
    ASSERT_TRUE(app.Settings().WriteSetting(keys::kSendTextSection, keys::kSendTextKey, c.stored).ok);
    dialogs.QueueInput(c.answer);
    ChooseClickType("sttc");
    // Cancel and an empty answer come to the same result: the old text is overwritten with an
    // empty one and the item stays unchecked.
    const std::string expected = c.answer.value_or("");
    EXPECT_EQ(dialogs.Log(), std::vector<std::string>{"input \"" + AppCaption() + "\" default \"" + c.stored +
                                                      "\": Text to send: -> " +
                                                      (c.answer ? "\"" + *c.answer + "\"" : std::string("cancel"))});
    EXPECT_EQ(app.Settings().ReadSetting(keys::kSendTextSection, keys::kSendTextKey), expected);
    EXPECT_EQ(state.single->sendTextValue, expected);
    EXPECT_EQ(state.single->sendText, c.checked);
    EXPECT_EQ(mainWindow.MenuItem("sttc")->isChecked(), c.checked);
    // The button choice is not touched.
    EXPECT_TRUE(mainWindow.MenuItem("lctc")->isChecked());
    EXPECT_FALSE(mainWindow.MenuItem("rctc")->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Answers, SendTextTest,
                         ::testing::Values(SendTextCase{"FirstText", "", "hello", true},
                                           SendTextCase{"NewText", "old", "new text", true},
                                           SendTextCase{"KeepTheOfferedText", "old", "old", true},
                                           SendTextCase{"EmptyAnswer", "old", "", false},
                                           SendTextCase{"CancelEmptiesTheStoredText", "old", std::nullopt, false}),
                         [](const ::testing::TestParamInfo<SendTextCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tapwell::test
