// Filling step positions from the pointer: F12, click detection, digit keys.
#include <gtest/gtest.h>

#include <functional>

#include "helpers/AppFixture.h"

namespace tapwell::test {
namespace {

// Each test scripts the user's input at virtual times, lets the loop run past the last of it, and
// only then reads the rows, so nothing here waits in real time.
class CaptureTest : public AppFixture {
protected:
    void Rows(int n) {
        // All six fields of a row start empty, so a row no capture has touched reads "," in
        // Positions().
        std::vector<std::vector<std::string>> rows(static_cast<size_t>(n),
                                                   std::vector<std::string>{"", "", "", "", "", ""});
        SetSteps(rows);
    }
    std::vector<std::string> Positions() const {
        // One "x,y" text per row in table order, so a single comparison also catches a capture
        // that landed in the wrong row.
        std::vector<std::string> out;
        for (const Step& s : state.table->Rows()) out.push_back(s.x + "," + s.y);
        return out;
    }
    // A key or button held for `hold` from `at`, with the pointer at (x, y).
    // 50 ms is seen down by one poll of every capture timer.
    void PressAt(Clock::duration at, int key, int x, int y, Clock::duration hold = 50ms) {
        // The lambdas run after PressAt has returned, so they copy its arguments. The pointer
        // moves before the key goes down, so a poll that sees the key also finds the new place.
        loop.At(At(at), [=, this] {
            desktop.MoveUserPointer(x, y);
            desktop.PressKey(key);
        });
        loop.At(At(at + hold), [=, this] { desktop.ReleaseKey(key); });
    }
};

TEST_F(CaptureTest, TheLiveReadOutFollowsThePointer) {
    desktop.MoveUserPointer(321, 123);
    loop.RunFor(50ms);
    EXPECT_EQ(state.capture->liveX, "321");
    EXPECT_EQ(state.capture->liveY, "123");
}

// Four presses on three rows: the fourth wraps round and replaces 10,11 in row 0 with 40,41. The
// next row to fill is then 1, which is also where the R stands in the colours.
TEST_F(CaptureTest, F12FillsRowAfterRowAndWrapsFromTheLastRowToTheFirst) {
    Rows(3);
    PressAt(1s, kVkF12, 10, 11);
    PressAt(2s, kVkF12, 20, 21);
    PressAt(3s, kVkF12, 30, 31);
    PressAt(4s, kVkF12, 40, 41);
    loop.RunFor(5s);
    EXPECT_EQ(Positions(), (std::vector<std::string>{"40,41", "20,21", "30,31"}));
    EXPECT_EQ(window.Colours(), "WRW");
    EXPECT_EQ(state.capture->captureRow, 1);
}

// The key stays down from 1 s to 2 s while the pointer moves twice. Row 0 ends with the last
// place, 9,10, and the other rows stay empty because the advance waits for the release.
TEST_F(CaptureTest, HoldingF12RefillsTheSameRowAndAdvancesOnceOnRelease) {
    Rows(3);
    loop.At(At(1s), [&] { desktop.PressKey(kVkF12); });
    loop.At(At(1300ms), [&] { desktop.MoveUserPointer(7, 8); });
    loop.At(At(1600ms), [&] { desktop.MoveUserPointer(9, 10); });
    loop.At(At(2s), [&] { desktop.ReleaseKey(kVkF12); });
    loop.RunFor(3s);
    EXPECT_EQ(Positions(), (std::vector<std::string>{"9,10", ",", ","}));
    EXPECT_EQ(state.capture->captureRow, 1);
}

// The first poll fills row 2 and wraps without waiting for the release, the second fills row 0,
// and the release moves on to row 1, which the press at 2 s fills with 7,7.
TEST_F(CaptureTest, F12StillDownAfterFillingTheLastRowFillsRowZeroToo) {
    Rows(3);
    state.capture.Edit().captureRow = 2;
    desktop.MoveUserPointer(5, 6);
    PressAt(1s, kVkF12, 5, 6, 150ms);  // seen down by the polls at 1.0 s and 1.1 s
    PressAt(2s, kVkF12, 7, 7);
    loop.RunFor(3s);
    EXPECT_EQ(Positions(), (std::vector<std::string>{"5,6", "7,7", "5,6"}));
}

TEST_F(CaptureTest, ACaptureRowBeyondAShortenedTableStartsAgainAtRowZero) {
    Rows(2);
    state.capture.Edit().captureRow = 6;
    PressAt(1s, kVkF12, 3, 4);
    loop.RunFor(2s);
    EXPECT_EQ(Positions(), (std::vector<std::string>{"3,4", ","}));
}

// Unlike F12, click detection does not wrap: the fourth click leaves 100,101 in row 0. The focus
// goes to each of the three rows once, in order.
TEST_F(CaptureTest, ClickDetectionFillsEveryRowThenTurnsItselfOff) {
    Rows(3);
    app.CD_Click();
    EXPECT_TRUE(state.options->clickDetection);
    EXPECT_EQ(window.Colours(), "RWW");
    PressAt(1s, kVkLButton, 100, 101);
    PressAt(2s, kVkLButton, 200, 201);
    PressAt(3s, kVkLButton, 300, 301);
    PressAt(4s, kVkLButton, 400, 401);  // detection is over: ignored
    loop.RunFor(5s);
    EXPECT_EQ(Positions(), (std::vector<std::string>{"100,101", "200,201", "300,301"}));
    EXPECT_FALSE(state.options->clickDetection);
    EXPECT_FALSE(app.Timers().clickDetection->Enabled());
    EXPECT_EQ(window.calls, (std::vector<std::string>{"focus 0 0", "focus 1 0", "focus 2 0"}));
}

// A quick move-and-click between two read-outs: the row gets the place where
// the button went down, not where the read-out last saw the pointer nor
// where the pointer went afterwards.
TEST_F(CaptureTest, ClickDetectionStoresWhereTheButtonWentDown) {
    Rows(2);
    app.CD_Click();
    // Only 250,450 is right: 150,400 would be an old read-out, and 600,20 a poll that came after
    // the 10 ms click.
    loop.At(At(1000ms), [&] { desktop.MoveUserPointer(150, 400); });
    loop.At(At(1110ms), [&] {
        desktop.MoveUserPointer(250, 450);
        desktop.PressButton();
    });
    loop.At(At(1120ms), [&] {
        desktop.ReleaseButton();
        desktop.MoveUserPointer(600, 20);
    });
    loop.RunFor(2s);
    EXPECT_EQ(Positions(), (std::vector<std::string>{"250,450", ","}));
}

// The loop does not run between the tap and CD_Click, so a click left over from before would show
// up as 50,50 in row 0.
TEST_F(CaptureTest, TheClickThatChoseTheMenuItemIsNotCaptured) {
    Rows(2);
    desktop.MoveUserPointer(50, 50);
    desktop.TapKey(kVkLButton);  // the menu click, just before
    app.CD_Click();
    loop.RunFor(1s);
    EXPECT_EQ(Positions(), (std::vector<std::string>{",", ","}));
}

TEST_F(CaptureTest, ClickDetectionStartsAgainAtTheFirstRowAndTheStopRoutineEndsIt) {
    Rows(3);
    state.capture.Edit().captureRow = 2;
    app.CD_Click();
    EXPECT_EQ(state.capture->captureRow, 0);
    app.StopRun();
    EXPECT_FALSE(state.options->clickDetection);
}

// A desktop that does not say where the pointer is (Wayland): the read-out
// shows a dash rather than a place that would soon be stale, and shows the
// pointer again once the desktop tells it.
TEST_F(CaptureTest, TheLiveReadOutShowsADashWhereThePointerCannotBeRead) {
    desktop.MoveUserPointer(321, 123);
    loop.RunFor(50ms);
    ASSERT_EQ(state.capture->liveX, "321");
    desktop.HidePointer();
    desktop.SetCursorPos(40, 50);  // the program's own place is no better
    desktop.MoveUserPointer(60, 70);
    loop.RunFor(200ms);
    EXPECT_EQ(state.capture->liveX, kUnknownPosition);
    EXPECT_EQ(state.capture->liveY, kUnknownPosition);
    EXPECT_FALSE(state.capture->liveKnown);
    EXPECT_EQ(desktop.CaptureQueries(), 0) << "the read-out asked the desktop's slow capture";
}

// There F12 asks the desktop at each press, and fills the rows with where
// the user's pointer was, not the dash nor where the program put it.
TEST_F(CaptureTest, F12AsksTheDesktopWhereThePointerIsWhenItCannotBeReadLive) {
    Rows(3);
    desktop.HidePointer();
    desktop.SetCursorPos(5, 5);
    PressAt(1s, kVkF12, 10, 11);
    PressAt(2s, kVkF12, 20, 21);
    PressAt(3s, kVkF12, 30, 31);
    PressAt(4s, kVkF12, 40, 41);
    loop.RunFor(5s);
    EXPECT_EQ(Positions(), (std::vector<std::string>{"40,41", "20,21", "30,31"}));
    EXPECT_EQ(window.Colours(), "WRW");
    EXPECT_EQ(desktop.CaptureQueries(), 4);
}

// A capture for which the desktop finds no place leaves the row as it was.
TEST_F(CaptureTest, ACaptureThatFindsNoPlaceLeavesTheRowAlone) {
    SetSteps({{"7", "8", "", "", "", ""}, {"", "", "", "", "", ""}});
    desktop.HidePointer();
    desktop.SetFailing(FakeInputOp::PointerForCapture);
    PressAt(1s, kVkF12, 10, 11);
    loop.RunFor(2s);
    EXPECT_EQ(Positions(), (std::vector<std::string>{"7,8", ","}));
}

// A capture asked for from outside the key polls: one tap of F12, with the
// pointer where it is now, also between two read-outs.
TEST_F(CaptureTest, CaptureNowFillsTheCaptureRowAndMovesOnWhetherThePointerIsLiveOrNot) {
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden pointer" : "live pointer");
        Rows(3);
        state.capture.Edit().captureRow = 0;
        if (hidden) desktop.HidePointer();
        loop.RunFor(100ms);
        desktop.MoveUserPointer(hidden ? 91 : 81, 92);
        app.CaptureNow();
        desktop.MoveUserPointer(hidden ? 93 : 83, 94);
        app.CaptureNow();
        EXPECT_EQ(Positions(), hidden ? (std::vector<std::string>{"91,92", "93,94", ","})
                                      : (std::vector<std::string>{"81,92", "83,94", ","}));
        EXPECT_EQ(state.capture->captureRow, 2);
        EXPECT_FALSE(state.capture->f12Held);
    }
}

// The desktop is told while click detection lasts, however it ends, so a
// desktop that catches the clicks itself lets them go again.
TEST_F(CaptureTest, TheDesktopIsToldWhenClickDetectionStartsAndHowEverItEnds) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"the menu item again", [this] { app.CD_Click(); }},
        {"the stop routine", [this] { app.StopRun(); }},
        {"the last row filled",
         [this] {
             const Clock::duration now = loop.Now() - VirtualEventLoop::kStart;
             PressAt(now + 100ms, kVkLButton, 1, 2);
             PressAt(now + 300ms, kVkLButton, 3, 4);
             loop.RunFor(500ms);
         }},
    };
    std::vector<bool> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows(2);
        app.CD_Click();
        c.end();
        EXPECT_FALSE(state.options->clickDetection);
        expected.insert(expected.end(), {true, false});
        EXPECT_EQ(desktop.CatchClicksChanges(), expected);
    }
    app.StopRun();  // with detection off, nothing to let go
    EXPECT_EQ(desktop.CatchClicksChanges(), expected);
}

struct DigitCase {
    int rows;
    int key;
    int filledRow;  // -1: nothing filled
};

class DigitKeyTest : public CaptureTest, public ::testing::WithParamInterface<DigitCase> {};

// Checks each row, so a digit that fills the wrong one fails too. With filledRow -1 no index
// matches, and each x must still be empty.
TEST_P(DigitKeyTest, DigitsFillTheirRowWhileHotKeysAreOn) {
    const DigitCase& c = GetParam();
    Rows(c.rows);
    app.eht_Click();
    PressAt(1s, c.key, 12, 34);
    loop.RunFor(2s);
    for (int i = 0; i < c.rows; ++i) {
        EXPECT_EQ(state.table->Row(i).x, i == c.filledRow ? "12" : "") << "row " << i;
    }
}

// Digit n fills row n - 1, and 0 stands for the tenth row, index 9. With five rows, 0 and 6 point
// past the end and fill nothing.
INSTANTIATE_TEST_SUITE_P(Keys, DigitKeyTest,
                         ::testing::Values(DigitCase{12, kVk0, 9}, DigitCase{12, kVk0 + 1, 0},
                                           DigitCase{12, kVk0 + 9, 8}, DigitCase{5, kVk0, -1},
                                           DigitCase{5, kVk0 + 6, -1}, DigitCase{5, 0x60, -1}));

// Unlike a held F12, a held digit does not follow the pointer: x stays 1 after the move to 2,2.
TEST_F(CaptureTest, AHeldDigitFillsItsRowOnce) {
    Rows(3);
    app.eht_Click();
    desktop.MoveUserPointer(1, 1);
    loop.At(At(1s), [&] { desktop.PressKey(kVk0 + 2); });
    loop.At(At(1200ms), [&] { desktop.MoveUserPointer(2, 2); });
    loop.At(At(2s), [&] { desktop.ReleaseKey(kVk0 + 2); });
    loop.RunFor(3s);
    EXPECT_EQ(state.table->Row(1).x, "1");
}

// A desktop that hears no keys meant for other programs is asked for the
// digits while the item is checked, and gets them back when it is unchecked
// or, still checked, when the program ends.
TEST_F(CaptureTest, TheDesktopHoldsTheDigitsForAsLongAsHotKeysAreOnAndNoLonger) {
    struct Case {
        int clicks;
        std::vector<bool> whileOpen;
        std::vector<bool> atTheEnd;
    };
    const Case cases[] = {
        {0, {}, {}},
        {1, {true}, {true, false}},
        {2, {true, false}, {true, false}},
        {3, {true, false, true}, {true, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks);
        TimedDesktop wayland{loop};
        {
            Tapwell program{TapwellServices{wayland, loop, dialogs, shell, system, autostart}, folder.Path()};
            for (int i = 0; i < c.clicks; ++i) program.eht_Click();
            EXPECT_EQ(program.State().options->hotKeys, c.clicks % 2 == 1);
            EXPECT_EQ(wayland.DigitKeyChanges(), c.whileOpen);
        }
        EXPECT_EQ(wayland.DigitKeyChanges(), c.atTheEnd);
    }
}

// The hint says what checking the item does to the digits where it differs
// from "they capture, and the windows get them too".
TEST_F(CaptureTest, CheckingHotKeysSaysWhenTheDigitsLeaveTheWindowsOrAreNotHeard) {
    struct Case {
        DigitKeys digits;
        const char* hint;  // after checking; unchecking leaves it
    };
    const Case cases[] = {
        {DigitKeys::Heard, "before"},
        {DigitKeys::Taken, kDigitKeysTaken},
        {DigitKeys::NotHeard, kDigitKeysNotHeard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        desktop.SetDigitKeys(c.digits);
        app.ShowHint("before");
        app.eht_Click();
        EXPECT_EQ(state.hint->text, c.hint);
        app.ShowHint("before");
        app.eht_Click();
        EXPECT_EQ(state.hint->text, "before");
        EXPECT_FALSE(state.options->hotKeys);
    }
}

// Where the pointer cannot be read live (Wayland) a digit asks the desktop
// where it is, as F12 does, and fills its row with the user's place, not
// the dash nor where the program last put the pointer.
TEST_F(CaptureTest, ADigitAsksTheDesktopWhereThePointerIsWhenItCannotBeReadLive) {
    Rows(4);
    desktop.HidePointer();
    desktop.SetDigitKeys(DigitKeys::Taken);
    desktop.SetCursorPos(5, 5);
    app.eht_Click();
    PressAt(1s, kVk0 + 3, 12, 34);
    PressAt(2s, kVk0 + 1, 56, 78);
    loop.RunFor(3s);
    EXPECT_EQ(Positions(), (std::vector<std::string>{"56,78", ",", "12,34", ","}));
    EXPECT_EQ(desktop.CaptureQueries(), 2);
}

TEST_F(CaptureTest, HotKeysDoNotEatAQuickEscape) {
    Rows(1);
    app.eht_Click();
    // This flag is only the witness: it is set by hand, and finding it cleared shows that the tap
    // was noticed although no poll fell on it.
    state.single.Edit().loop = true;
    loop.At(At(1005ms), [&] { desktop.TapKey(kVkEscape); });  // between two Escape polls
    loop.RunFor(2s);
    EXPECT_FALSE(state.single->loop);  // the stop routine ran
}

}  // namespace
}  // namespace tapwell::test
