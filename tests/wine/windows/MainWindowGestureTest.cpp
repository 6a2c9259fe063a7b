// The Win32 main window's gestures in-process, under wine: real mouse
// messages (WM_LBUTTONDOWN, WM_MOUSEMOVE, ...) sent to the window at the
// window model's places, over the application on fakes in virtual time; the
// same handlers fire as the Qt window's offscreen gesture tests check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/StepEditor.h"
#include "app/WindowModel.h"
#include "helpers/AppFixture.h"
#include "platform/win32/Win32Text.h"
#include "frontend/win32/ControlNames.h"
#include "frontend/win32/MainWindow.h"

// A namespace of its own: the test programs compile their files in batches.
namespace tapwell::window_gesture_test {
namespace {

namespace wm = window_model;

// Lets the window's own posted messages (a run after START's release, a
// close) and the application's posted notices run.
void DrainMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

HWND ChildNamed(HWND parent, const std::wstring& name) {
    struct Search {
        std::wstring name;
        HWND found;
    } search{name, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (ControlName(child) == s->name && IsWindowVisible(child)) {
                s->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return WideToUtf8(text);
}

// Closes every popup menu that opens while it lives, noting that one did:
// the menus run a loop of their own, in which this timer still fires.
class MenuCloser {
public:
    MenuCloser() {
        s_opened = 0;
        m_timer = SetTimer(nullptr, 0, 20, &MenuCloser::Tick);
    }
    ~MenuCloser() { KillTimer(nullptr, m_timer); }
    MenuCloser(const MenuCloser&) = delete;
    MenuCloser& operator=(const MenuCloser&) = delete;
    static int Opened() { return s_opened; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        HWND menu = FindWindowW(L"#32768", nullptr);
        if (menu && IsWindowVisible(menu)) {
            ++s_opened;
            EndMenu();
        }
    }
    static inline int s_opened = 0;
    UINT_PTR m_timer = 0;
};

class MainWindowGestureTest : public test::AppFixture {
protected:
    MainWindowGestureTest() {
        state.options.Edit().startMin = false;
        state.options.Edit().mouseSaver = false;
        app.SetWindowHost(&mainWindow);
        mainWindow.Show();
        Turn();
    }
    ~MainWindowGestureTest() override {
        app.SetWindowHost(nullptr);
        DrainMessages();
    }

    // The loop turns: the window is told what changed, and its messages run.
    void Turn() {
        DrainMessages();
        loop.Pump();
        DrainMessages();
    }
    double Scale() const { return GetDpiForWindow(mainWindow.Handle()) / 96.0; }
    // The client point (pixels) at the middle of a control of the window model.
    LPARAM At(const char* name) const {
        const wm::Rect r = wm::InWindow(wm::Named(name), state.layout->frame5Top);
        return Point(r.CentreX(), r.CentreY());
    }
    LPARAM Point(int x, int y) const {
        return MAKELPARAM(static_cast<int>(std::lround(x * Scale())), static_cast<int>(std::lround(y * Scale())));
    }
    void Send(HWND to, UINT message, WPARAM keys, LPARAM at) {
        SendMessageW(to, message, keys, at);
        DrainMessages();
    }
    void Click(const char* name) {
        Send(mainWindow.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(name));
        Send(mainWindow.Handle(), WM_LBUTTONUP, 0, At(name));
    }
    void Hover(const char* name) { Send(mainWindow.Handle(), WM_MOUSEMOVE, 0, At(name)); }
    std::string HintLine() const { return TextOf(ChildNamed(mainWindow.Handle(), L"Text43")); }

    // The step table's pane, and a point of a row's spot in it.
    HWND Pane() const { return ChildNamed(mainWindow.Handle(), Utf8ToWide(wm::kTableName)); }
    LPARAM RowSpotAt(const wm::RowSpot& spot, int row) const {
        const wm::Rect r = spot.rect.Moved(0, static_cast<int>(std::lround(wm::RowTop(row))));
        return Point(r.CentreX(), r.CentreY());
    }

    MainWindow mainWindow{app};
};

TEST_F(MainWindowGestureTest, StartRunsTheTableAfterItsReleaseAndStopResetsTheNumbers) {
    SetSteps({{"10", "20", "0", "0", "2", "0"}});
    Turn();
    Click("Image5");
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 10,20", "left 10,20", "left 10,20"}));
    state.numberColours.Edit()[0] = kGreen;
    Send(mainWindow.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At("Image7"));
    EXPECT_EQ((*state.numberColours)[0], kWhite) << "at the press";
    Send(mainWindow.Handle(), WM_LBUTTONUP, 0, At("Image7"));
}

TEST_F(MainWindowGestureTest, OnTopGoesOnAtThePressStaysOnAfterItsClickAndGoesOffAtTheNext) {
    Send(mainWindow.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At("Image13"));
    EXPECT_TRUE(state.run->onTop);
    Send(mainWindow.Handle(), WM_LBUTTONUP, 0, At("Image13"));
    Turn();
    EXPECT_TRUE(state.run->onTop) << "the click that ends the press leaves it on";
    // Released off the switch: nothing.
    Send(mainWindow.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At("Image13"));
    Send(mainWindow.Handle(), WM_LBUTTONUP, 0, At("Frame1"));
    EXPECT_TRUE(state.run->onTop);
    Click("Image13");
    Turn();
    EXPECT_FALSE(state.run->onTop);
    // The control bar's LOOP latches the same way.
    Click("Image6");
    EXPECT_TRUE(state.run->tableLoop);
    Click("Image6");
    EXPECT_FALSE(state.run->tableLoop);
}

TEST_F(MainWindowGestureTest, TheSingleClickLoopIsArmedByItsFirstReleaseAndOffAtTheNext) {
    app.Editor().OneOrMulti_Click();
    Turn();
    Click("Image11");
    EXPECT_TRUE(state.single->loop);
    Click("Image11");
    EXPECT_FALSE(state.single->loop);
}

TEST_F(MainWindowGestureTest, HoveringShowsEachPartsHint) {
    struct Case {
        const char* part;
        const char* hint;
    };
    for (const Case& c :
         {Case{"Image5", "START"}, Case{"Image7", "STOP"}, Case{"Image6", "LOOP"}, Case{"Image13", "ONTOP"},
          Case{"Image4", "Minimize"}, Case{"Image3", "CLOSE"}, Case{"Frame1", ""}}) {
        SCOPED_TRACE(c.part);
        app.ShowHint("before");
        Turn();
        Hover(c.part);
        EXPECT_EQ(state.hint->text, c.hint);
        EXPECT_EQ(HintLine(), c.hint) << "drawn at once";
    }
}

TEST_F(MainWindowGestureTest, MinimiseClickAndTheBackgroundsDoubleClickMinimise) {
    Click("Image4");
    EXPECT_TRUE(IsIconic(mainWindow.Handle()));
    mainWindow.RestoreNormal();
    DrainMessages();
    ASSERT_FALSE(IsIconic(mainWindow.Handle()));
    // A press on minimise released elsewhere does nothing.
    Send(mainWindow.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At("Image4"));
    Send(mainWindow.Handle(), WM_LBUTTONUP, 0, At("Frame1"));
    EXPECT_FALSE(IsIconic(mainWindow.Handle()));
    Send(mainWindow.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, At("Image18"));
    EXPECT_TRUE(IsIconic(mainWindow.Handle()));
}

TEST_F(MainWindowGestureTest, ARightPressOpensTheMainMenuWithTheCounterAsThePartSays) {
    struct Case {
        const char* part;
        int menus;
    };
    for (const Case& c : {Case{"Image18", 1}, Case{"Frame1", 1}, Case{"Image5", 0}, Case{"Image13", 0}}) {
        SCOPED_TRACE(c.part);
        MenuCloser closer;
        Send(mainWindow.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, At(c.part));
        Send(mainWindow.Handle(), WM_RBUTTONUP, 0, At(c.part));
        EXPECT_EQ(MenuCloser::Opened(), c.menus);
    }
    EXPECT_FALSE(state.run->onTop);
}

TEST_F(MainWindowGestureTest, TheRowsSquaresAndNumbersReachTheEditor) {
    SetSteps({{"1", "2", "0", "0", "1", "0"}, {"3", "4", "0", "0", "1", "0"}});
    Turn();
    HWND pane = Pane();
    ASSERT_NE(pane, nullptr);
    Send(pane, WM_LBUTTONDOWN, MK_LBUTTON, RowSpotAt(wm::kRightSquare, 1));
    Send(pane, WM_LBUTTONUP, 0, RowSpotAt(wm::kRightSquare, 1));
    EXPECT_EQ(state.table->Row(1).button, ClickButton::Right);
    EXPECT_EQ(state.table->Row(0).button, ClickButton::Left);
    // A double click on a square sets every row.
    Send(pane, WM_LBUTTONDOWN, MK_LBUTTON, RowSpotAt(wm::kRightSquare, 0));
    Send(pane, WM_LBUTTONUP, 0, RowSpotAt(wm::kRightSquare, 0));
    Send(pane, WM_LBUTTONDBLCLK, MK_LBUTTON, RowSpotAt(wm::kLeftSquare, 0));
    Send(pane, WM_LBUTTONUP, 0, RowSpotAt(wm::kLeftSquare, 0));
    EXPECT_EQ(state.table->Row(0).button, ClickButton::Left);
    EXPECT_EQ(state.table->Row(1).button, ClickButton::Left);
    // The hover hints of the row's spots.
    Send(pane, WM_MOUSEMOVE, 0, RowSpotAt(wm::kTypingBox, 1));
    EXPECT_EQ(state.hint->text, "TEXT");
    Send(pane, WM_MOUSEMOVE, 0, RowSpotAt(wm::kRightSquare, 1));
    EXPECT_EQ(state.hint->text, "R Click");
    // A left press on a number opens the note menu for that row.
    MenuCloser closer;
    Send(pane, WM_LBUTTONDOWN, MK_LBUTTON, RowSpotAt(wm::kRowNumber, 1));
    Send(pane, WM_LBUTTONUP, 0, RowSpotAt(wm::kRowNumber, 1));
    EXPECT_EQ(MenuCloser::Opened(), 1);
    EXPECT_EQ(state.editor.noteRow, "1");
}

TEST_F(MainWindowGestureTest, ARowFieldsPressMarksItsRowAndItsMoveShowsItsHint) {
    SetSteps({{"1", "2", "0", "0", "1", "0"}, {"33", "4", "0", "0", "1", "0"}});
    Turn();
    HWND x = ChildNamed(Pane(), L"Text8(1)");
    ASSERT_NE(x, nullptr);
    Send(x, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(state.hint->text, "X= 33");
    Send(x, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    Send(x, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ((*state.numberColours)[1], kRed);
}

}  // namespace
}  // namespace tapwell::window_gesture_test
