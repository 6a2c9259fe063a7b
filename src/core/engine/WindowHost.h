#pragma once

#include "engine/InputOps.h"
#include "engine/StateChange.h"
#include "engine/WindowLayout.h"

namespace tapwell {

// Step-row fields the engine puts the keyboard focus into.
enum class StepField { X, Y, Minutes, Seconds, Clicks, Loops };

// What the engine asks of the main window. Every call returns at once.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // The parts of the state written since the last call; called once per
    // turn of the event loop, never from inside a handler's own call.
    virtual void StateChanged(StateChanges changes) = 0;
    virtual void Minimise() = 0;
    virtual void RestoreNormal() = 0;
    // Keyboard focus into a step row's field, scrolled into view.
    virtual void FocusStepField(int row, StepField field) = 0;
    // Keyboard focus into the POS panel's live X box.
    virtual void FocusLiveX() = 0;
    // Places the window's top left corner (screen pixels).
    virtual void MoveTo(double /*x*/, double /*y*/) {}
    // The window's width and height (pixels); the screen's size for centring dialogs.
    virtual double Width() const { return layout::kWindowWidth; }
    virtual double Height() const { return 0; }
    // Opens the tutorial window beside the main window, without waiting for it.
    virtual void OpenTutorial() {}
    // Applies the stored colour theme to the main window.
    virtual void ApplyColours() {}
    // Closes the about box, the tutorial and the settings-set loader if open.
    virtual void CloseOtherWindows() {}
    // Whether a screen point lies on one of the program's own windows (the
    // main window, its menus, its dialogs).
    virtual bool ContainsScreenPoint(ScreenPoint /*point*/) const { return false; }
    // Whether the window system lets the window keep itself above the others
    // (ON TOP); a Wayland compositor decides that itself.
    virtual bool CanStayOnTop() const { return true; }
};

// A window host that ignores everything: for code that runs without a window.
class NullWindowHost : public WindowHost {
public:
    void StateChanged(StateChanges) override {}
    void Minimise() override {}
    void RestoreNormal() override {}
    void FocusStepField(int, StepField) override {}
    void FocusLiveX() override {}
};

}  // namespace tapwell
