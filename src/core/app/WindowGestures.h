#pragma once

#include <string>
#include <string_view>

#include "engine/StateChange.h"
#include "engine/WindowHost.h"

namespace tapwell {

class Tapwell;

enum class PointerButton { Left, Right, Other };

// Where a gesture happened: a control of the window model by its outside
// name, with the row for a step row's control ({"Text8", 3} is "Text8(3)").
// The window's background, the title bar and the control bar are the window
// model's kWindowName; a name the model does not know counts as background.
struct WindowPart {
    std::string_view name;
    int row = -1;

    friend bool operator==(const WindowPart&, const WindowPart&) = default;
};

// What the gestures and the state ask of the window that draws them: the
// toolkit's share. Every call but PopUpMenu returns at once.
class GestureHost : public WindowHost {
public:
    // Opens a popup menu of the menu model (main, click type, note) at the
    // pointer, and returns once it has closed.
    virtual void PopUpMenu(std::string_view menu) = 0;
    // Hands the held left button to the window system, which moves the window.
    virtual void BeginDrag() = 0;
    // A part's look changed (pressed, lit, hidden): it is drawn again.
    virtual void RedrawPart(std::string_view part) = 0;
    // Closes the window once this event is done, as the close image does.
    virtual void CloseSoon() = 0;
    // Runs the step table (single: the Single-Click job) once this event is
    // done: a run is a loop of its own.
    virtual void RunSoon(bool single) = 0;

    // A menu item of the menu model: its caption, check mark, and whether it shows.
    virtual void SetMenuCaption(std::string_view item, const std::string& caption) = 0;
    virtual void SetMenuChecked(std::string_view item, bool checked) = 0;
    virtual void SetMenuShown(std::string_view /*item*/, bool /*shown*/) {}

    // A part of the state changed: the window draws it again.
    virtual void ShowLayout() = 0;   // the rows, panels, scroll bar, height and mode
    virtual void ShowHint() = 0;     // the hint line
    virtual void ShowTable() = 0;    // the rows' texts, colours and marks
    virtual void ShowOnTop() = 0;    // the window above the others, or not
    virtual void ShowSingle() = 0;   // the Single-Click panel's fields
    virtual void ShowReadOut() = 0;  // the POS panel's live position
};

// The main window's gestures, once for every front-end: a press, release,
// double click or move on a part of the window becomes a call of the
// application's handlers. It also keeps what the gestures leave behind: the
// part held pressed, the ON TOP and LOOP switches just switched on by the
// press (the click that follows leaves them on), the Single-Click LOOP armed
// to switch off at its next release, the hidden click-type marker; and it
// hands each changed part of the state to the window to draw.
class WindowGestures {
public:
    WindowGestures(Tapwell& app, GestureHost& host);

    void Press(WindowPart part, PointerButton button);
    // `over` is the part the pointer is on as the button comes up (the part
    // pressed when it is still on it).
    void Release(WindowPart over, PointerButton button);
    // The second press of a double click (a lone press is Press).
    void DoubleClick(WindowPart part, PointerButton button);
    void Move(WindowPart part, bool leftHeld);

    // Draws what changed (the window's StateChanged hands it on here).
    void StateChanged(StateChanges changes);
    // Every menu item's check mark, caption and showing as the state has them;
    // before a menu opens, after an item ran.
    void ShowMenuState();
    // The counter item "Total Clicks: n" as the count stands.
    void ShowCounterItem();

    // What the window draws from the gestures.
    bool Pressed(std::string_view part) const { return !m_held.empty() && m_held == part; }
    bool MarkerHidden() const { return m_markerHidden; }

private:
    enum class Kind;
    Kind KindOf(WindowPart part) const;
    void PressOn(WindowPart part, Kind kind, PointerButton button);
    void Hold(std::string_view part);
    void ShowHintText(const std::string& text);
    void ShowHintText(const char* text);

    Tapwell& m_app;
    GestureHost& m_host;
    std::string m_held;  // the momentary button held down, drawn pressed
    std::string m_down;  // the part the last press was on, whose release it waits for
    int m_downRow = -1;
    PointerButton m_downButton = PointerButton::Left;
    bool m_onTopJustOn = false;
    bool m_loopJustOn = false;
    bool m_singleLoopArmed = false;
    bool m_markerHidden = false;
};

}  // namespace tapwell
