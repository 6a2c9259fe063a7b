// The main window's gestures, without a toolkit: presses, releases, double
// clicks and moves on the window model's parts, against a window that notes
// what it is asked to do, over the application on fakes in virtual time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/StepEditor.h"
#include "helpers/GestureHostLog.h"

namespace tapwell::test {
namespace {

using Calls = std::vector<std::string>;
constexpr PointerButton kLeft = PointerButton::Left;
constexpr PointerButton kRight = PointerButton::Right;

class WindowGesturesTest : public GestureFixture {
protected:
    void SingleMode() {
        if (!state.layout->singleMode) app.Editor().OneOrMulti_Click();
        Turn();
        host.Forget();
    }
};

// Which hint a move over each part shows; a part without one leaves the line.
TEST_F(WindowGesturesTest, AMoveShowsThePartsHint) {
    struct Case {
        WindowPart part;
        bool single;       // in single-click mode
        const char* hint;  // nullptr: the line keeps what it had
    };
    SetSteps({{"12", "34", "1", "5", "2", "0"}});
    state.single.Edit().job.x = "77";
    for (const Case& c :
         {Case{{"Image18"}, false, ""}, Case{{"Image4"}, false, "Minimize"}, Case{{"Image3"}, false, "CLOSE"},
          Case{{"Frame1"}, false, ""}, Case{{"Text1"}, false, "X-AXIS"}, Case{{"Text2"}, false, nullptr},
          Case{{"Image13"}, false, "ONTOP"}, Case{{"Image5"}, false, "START"}, Case{{"Image7"}, false, "STOP"},
          Case{{"Image6"}, false, "LOOP"}, Case{{"Frame2"}, false, ""}, Case{{"Text8", 0}, false, "X= 12"},
          Case{{"Text10", 0}, false, "MINS=1"}, Case{{"Picture1", 0}, false, "L Click"},
          Case{{"Picture2", 0}, false, "R Click"}, Case{{"Text14", 0}, false, "TEXT"},
          Case{{"Label8", 0}, false, nullptr}, Case{{"frmMain"}, false, nullptr}, Case{{"Text43"}, false, nullptr},
          // The disabled Single-Click panel's parts are the window behind.
          Case{{"Image9"}, false, nullptr}, Case{{"Frame3"}, false, nullptr}, Case{{"Frame3"}, true, ""},
          Case{{"Image9"}, true, "START"}, Case{{"Image11"}, true, "LOOP"}, Case{{"Text3"}, true, "X= 77"},
          Case{{"Image16"}, true, nullptr},
          // And the control bar's in single-click mode.
          Case{{"Image5"}, true, nullptr}, Case{{"Text8", 0}, true, nullptr}}) {
        SCOPED_TRACE(std::string(c.part.name) + (c.single ? " single" : " multi"));
        if (c.single != state.layout->singleMode) app.Editor().OneOrMulti_Click();
        app.ShowHint("before");
        host.Forget();
        Gestures().Move(c.part, false);
        EXPECT_EQ(state.hint->text, c.hint ? c.hint : "before");
        EXPECT_EQ(host.Showed("hint"), c.hint != nullptr) << "the line is drawn at once";
    }
}

TEST_F(WindowGesturesTest, AMoveWithTheLeftButtonHeldDragsFromPanelsAndTheTitleButNotFromButtons) {
    struct Case {
        WindowPart part;
        bool drags;
    };
    SetSteps({{"1", "2", "0", "0", "1", "0"}});
    for (const Case& c :
         {Case{{"Image18"}, true}, Case{{"frmMain"}, true}, Case{{"Frame1"}, true}, Case{{"Frame2"}, true},
          Case{{"Text43"}, true}, Case{{"Label8", 0}, true}, Case{{"Image13"}, false}, Case{{"Image5"}, false},
          Case{{"Text8", 0}, false}, Case{{"Picture1", 0}, false}}) {
        SCOPED_TRACE(std::string(c.part.name));
        host.Forget();
        Gestures().Move(c.part, false);
        EXPECT_EQ(host.calls, Calls{}) << "no button held";
        Gestures().Move(c.part, true);
        EXPECT_EQ(host.calls, c.drags ? Calls{"drag"} : Calls{});
    }
    // A press on a button that the pointer leaves with the button held drags nothing.
    host.Forget();
    Gestures().Press({"Image4"}, kLeft);
    Gestures().Move({"Image18"}, true);
    Gestures().Press({"Image13"}, kLeft);
    Gestures().Move({"frmMain"}, true);
    EXPECT_EQ(host.calls, Calls{});
    Gestures().Release({"frmMain"}, kLeft);
    Gestures().Press({"Image18"}, kLeft);
    Gestures().Move({"Image18"}, true);
    EXPECT_EQ(host.calls, Calls{"drag"});
}

// The right button opens the main menu; the title, the table's panel and the
// background bring the counter item up to date first, the POS and
// Single-Click panels do not, and the buttons open nothing.
TEST_F(WindowGesturesTest, ARightPressOpensTheMainMenuWithTheCounterAsThePartSays) {
    struct Case {
        WindowPart part;
        bool single;
        const char* counter;  // the item as the menu opens; nullptr: no menu
    };
    state.run.Edit().totalClicks = "5";
    host.gestures.ShowCounterItem();
    state.run.Edit().totalClicks = "7";
    for (const Case& c :
         {Case{{"Image18"}, false, "Total Clicks: 7"}, Case{{"frmMain"}, false, "Total Clicks: 7"},
          Case{{"Frame2"}, false, "Total Clicks: 7"}, Case{{"Frame1"}, false, "Total Clicks: 5"},
          Case{{"Frame3"}, true, "Total Clicks: 5"},
          // A disabled panel's press reaches the window.
          Case{{"Frame3"}, false, "Total Clicks: 7"}, Case{{"Frame2"}, true, "Total Clicks: 7"},
          Case{{"Image4"}, false, nullptr}, Case{{"Image3"}, false, nullptr}, Case{{"Image13"}, false, nullptr},
          Case{{"Image5"}, false, nullptr}, Case{{"Image6"}, false, nullptr}, Case{{"Text43"}, false, nullptr},
          Case{{"Text1"}, false, nullptr}}) {
        SCOPED_TRACE(std::string(c.part.name) + (c.single ? " single" : " multi"));
        if (c.single != state.layout->singleMode) app.Editor().OneOrMulti_Click();
        host.SetMenuCaption("totclicks", "Total Clicks: 5");
        host.Forget();
        Gestures().Press(c.part, kRight);
        Gestures().Release(c.part, kRight);
        EXPECT_EQ(host.calls, c.counter ? Calls{"menu menu"} : Calls{});
        if (c.counter) {
            EXPECT_EQ(host.shownCounter, c.counter);
        }
        EXPECT_EQ(state.run->onTop, false);
        EXPECT_EQ(state.run->tableLoop, false);
    }
}

// ON TOP and the control bar's LOOP: the press switches on; the click that
// ends that press leaves it on; a later click switches off; a release off
// the switch does nothing.
TEST_F(WindowGesturesTest, TheSwitchesGoOnAtThePressAndOffAtALaterClick) {
    struct Case {
        const char* part;
        bool RunState::*value;
    };
    for (const Case& c : {Case{"Image13", &RunState::onTop}, Case{"Image6", &RunState::tableLoop}}) {
        SCOPED_TRACE(c.part);
        const WindowPart part{c.part};
        Gestures().Press(part, kLeft);
        EXPECT_TRUE((*state.run).*c.value) << "on at the press";
        Gestures().Release(part, kLeft);
        EXPECT_TRUE((*state.run).*c.value) << "the click that switched it on leaves it on";
        Gestures().Press(part, kLeft);
        Gestures().Release({"frmMain"}, kLeft);
        EXPECT_TRUE((*state.run).*c.value) << "released elsewhere";
        Gestures().Press(part, kRight);
        Gestures().Release(part, kRight);
        EXPECT_TRUE((*state.run).*c.value) << "the right button";
        Click(part);
        EXPECT_FALSE((*state.run).*c.value) << "a later click";
        // The second press of a double click is a press: on, and its click leaves it on.
        Gestures().Press(part, kLeft);
        Gestures().Release(part, kLeft);
        Gestures().DoubleClick(part, kLeft);
        Gestures().Release(part, kLeft);
        EXPECT_FALSE((*state.run).*c.value) << "on, off, on at the second press, which its own release leaves";
        Gestures().DoubleClick(part, kLeft);
        EXPECT_TRUE((*state.run).*c.value);
        Gestures().Release(part, kLeft);
        EXPECT_TRUE((*state.run).*c.value);
        Click(part);
        EXPECT_FALSE((*state.run).*c.value);
    }
}

// The Single-Click LOOP: lit at the press, armed by the release that
// follows, off at the next release; switched off elsewhere it is not armed.
TEST_F(WindowGesturesTest, TheSingleClickLoopIsArmedByItsFirstReleaseAndOffAtTheNext) {
    SingleMode();
    const WindowPart loopPart{"Image11"};
    Gestures().Press(loopPart, kLeft);
    EXPECT_TRUE(state.single->loop);
    EXPECT_TRUE(host.Redrew("Image11"));
    Gestures().Release(loopPart, kLeft);
    EXPECT_TRUE(state.single->loop) << "armed";
    Gestures().Press(loopPart, kLeft);
    Gestures().Release({"frmMain"}, kLeft);
    EXPECT_FALSE(state.single->loop) << "off at the next release, wherever it is";

    // On and armed, then switched off by STOP: the next press lights it again
    // and its release only arms it.
    Click(loopPart);
    ASSERT_TRUE(state.single->loop);
    app.SetSingleClickLoop(false);
    Turn();
    Click(loopPart);
    EXPECT_TRUE(state.single->loop) << "the switch-off elsewhere disarmed it";
    Click(loopPart);
    EXPECT_FALSE(state.single->loop);
}

// The momentary buttons: drawn pressed while held, and what each does.
TEST_F(WindowGesturesTest, TheMomentaryButtonsActAsTheirReleaseSays) {
    struct Case {
        const char* part;
        bool single;
        WindowPart releasedOver;
        Calls calls;
    };
    for (const Case& c :
         {Case{"Image4", false, {"Image4"}, {"minimise"}}, Case{"Image4", false, {"frmMain"}, {}},
          Case{"Image3", false, {"Image3"}, {"close soon"}}, Case{"Image3", false, {"Image4"}, {}},
          // START runs when released anywhere: the press was its own.
          Case{"Image5", false, {"Image5"}, {"run table"}}, Case{"Image5", false, {"frmMain"}, {"run table"}},
          Case{"Image9", true, {"Image9"}, {"run single"}}, Case{"Image7", false, {"Image7"}, {}},
          // A disabled button is the window behind it.
          Case{"Image5", true, {"Image5"}, {}}, Case{"Image9", false, {"Image9"}, {}}}) {
        SCOPED_TRACE(std::string(c.part) + " released over " + std::string(c.releasedOver.name));
        if (c.single != state.layout->singleMode) app.Editor().OneOrMulti_Click();
        host.Forget();
        Gestures().Press({c.part}, kLeft);
        const bool enabled = c.calls.size() || std::string(c.part) == "Image7" || std::string(c.part) == "Image3" ||
                             std::string(c.part) == "Image4";
        EXPECT_EQ(Gestures().Pressed(c.part), enabled);
        EXPECT_EQ(host.pressedLooks, enabled ? Calls{c.part} : Calls{});
        Gestures().Release(c.releasedOver, kLeft);
        EXPECT_FALSE(Gestures().Pressed(c.part));
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(host.Redrew(c.part), enabled) << "drawn again at the release";
    }
    // The right button neither presses the window's buttons nor acts.
    host.Forget();
    for (const char* part : {"Image4", "Image3", "Image5", "Image7"}) {
        if (state.layout->singleMode) app.Editor().OneOrMulti_Click();
        Gestures().Press({part}, kRight);
        EXPECT_FALSE(Gestures().Pressed(part)) << part;
        Gestures().Release({part}, kRight);
    }
    EXPECT_EQ(host.calls, Calls{});
}

TEST_F(WindowGesturesTest, StopStopsTheRunAtThePressAndResetsTheNumbers) {
    SetSteps({{"1", "2", "0", "0", "1", "0"}, {"3", "4", "0", "0", "1", "0"}});
    state.numberColours.Edit() = {kGreen, kRed};
    Gestures().Press({"Image7"}, kLeft);
    EXPECT_EQ(*state.numberColours, (std::vector<ColourWord>{kWhite, kWhite}));
    EXPECT_TRUE(Gestures().Pressed("Image7"));
    Gestures().Release({"Image7"}, kLeft);
    EXPECT_FALSE(Gestures().Pressed("Image7"));
}

TEST_F(WindowGesturesTest, TheDoubleClickMinimisesOnTheBackgroundAndTheTitleOnly) {
    struct Case {
        WindowPart part;
        Calls calls;
    };
    for (const Case& c : {Case{{"frmMain"}, {"minimise"}}, Case{{"Image18"}, {"minimise"}}, Case{{"Frame1"}, {}},
                          Case{{"Frame3"}, {"minimise"}},  // disabled: the window's
                          Case{{"Frame2"}, {}}, Case{{"Text43"}, {}}}) {
        SCOPED_TRACE(std::string(c.part.name));
        host.Forget();
        Gestures().Press(c.part, kLeft);
        Gestures().Release(c.part, kLeft);
        Gestures().DoubleClick(c.part, kLeft);
        Gestures().Release(c.part, kLeft);
        EXPECT_EQ(host.calls, c.calls);
    }
}

TEST_F(WindowGesturesTest, TheClickTypeMarkerHidesWhileItsMenuIsOpen) {
    SingleMode();
    bool hiddenWhileOpen = false;
    host.onMenu = [&](std::string_view) { hiddenWhileOpen = Gestures().MarkerHidden(); };
    Gestures().Press({"Image16"}, kLeft);
    EXPECT_EQ(host.calls, Calls{"menu tc"});
    EXPECT_TRUE(hiddenWhileOpen);
    EXPECT_FALSE(Gestures().MarkerHidden());
    EXPECT_EQ(host.redraws, (Calls{"Image16", "Image16"}));
}

// The step rows: the number opens the note menu or the main menu, the squares
// choose the button, the typing box asks for the text, the fields count
// towards the fill-down.
TEST_F(WindowGesturesTest, TheRowPartsReachTheEditor) {
    SetSteps({{"1", "2", "0", "0", "1", "0"}, {"3", "4", "0", "5", "1", "0"}, {"5", "6", "0", "0", "1", "0"}});
    Gestures().Press({"Label8", 1}, kLeft);
    Gestures().Release({"Label8", 1}, kLeft);
    Gestures().Press({"Label8", 2}, kRight);
    Gestures().Press({"Label8", 0}, PointerButton::Other);
    EXPECT_EQ(host.calls, (Calls{"menu an", "menu menu", "menu an"}));
    EXPECT_EQ(state.editor.noteRow, "0");

    Click({"Picture2", 1});
    EXPECT_EQ(state.table->Row(1).button, ClickButton::Right);
    EXPECT_EQ(state.table->Row(0).button, ClickButton::Left);
    Gestures().Press({"Picture1", 1}, kLeft);
    Gestures().Release({"Picture2", 1}, kLeft);
    EXPECT_EQ(state.table->Row(1).button, ClickButton::Right) << "released on the other square: no click";
    Gestures().Press({"Picture2", 0}, kLeft);
    Gestures().Release({"Picture2", 0}, kLeft);
    Gestures().DoubleClick({"Picture2", 0}, kLeft);
    Gestures().Release({"Picture2", 0}, kLeft);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(state.table->Row(row).button, ClickButton::Right) << row;

    dialogs.QueueInput(std::string("hello"));
    Click({"Text14", 2});
    EXPECT_TRUE(state.table->Row(2).typing);
    EXPECT_EQ(state.table->Row(2).textToType, "hello");

    // Double-click the seconds field of row 1 twice, then press it once more: the column fills.
    for (int i = 0; i < 2; ++i) {
        Gestures().Press({"Text11", 1}, kLeft);
        Gestures().Release({"Text11", 1}, kLeft);
        Gestures().DoubleClick({"Text11", 1}, kLeft);
        Gestures().Release({"Text11", 1}, kLeft);
    }
    Gestures().Press({"Text11", 1}, kLeft);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(state.table->Row(row).seconds, "5") << row;
    // A click in a number field marks its row red.
    Gestures().Press({"Text8", 2}, kLeft);
    EXPECT_EQ((*state.numberColours)[2], kRed);
}

// Each changed part of the state reaches the window once, in the order the
// window draws them, with the menu items it concerns.
TEST_F(WindowGesturesTest, TheStateChangesReachTheWindowPartByPart) {
    Turn();
    host.Forget();
    state.run.Edit().totalClicks = "42";
    Turn();
    EXPECT_EQ(host.shows, Calls{"on top"});
    EXPECT_EQ(host.redraws, (Calls{"Image13", "Image6", "Image5", "Image7"}));
    EXPECT_EQ(host.captions["totclicks"], "Total Clicks: 42");

    host.Forget();
    app.Editor().OneOrMulti_Click();
    Turn();
    EXPECT_TRUE(host.Showed("layout"));
    EXPECT_EQ(host.captions["OneOrMulti"], "Enable Multi-Click Feature");

    host.Forget();
    state.options.Edit().showCount = !state.options->showCount;
    Turn();
    EXPECT_EQ(host.checks["showcount"], state.options->showCount);
    EXPECT_EQ(host.shows, Calls{});

    host.Forget();
    state.single.Edit().job.x = "9";
    Turn();
    EXPECT_EQ(host.shows, Calls{"single"});
    EXPECT_EQ(host.redraws, (Calls{"Image11", "Image9"}));

    host.Forget();
    state.capture.Edit().liveX = "3";
    state.hint.Edit().text = "x";
    Turn();
    EXPECT_EQ(host.shows, (Calls{"hint", "read-out"}));
}

}  // namespace
}  // namespace tapwell::test
