#pragma once

namespace tapwell {

// Which part of the engine's state changed, so the window redraws only that.
enum class StateChange {
    Hint,          // the hint line
    StepColours,   // step-number colours
    StepFields,    // texts, buttons or typing switches of step rows
    Counter,       // the click counter
    Switches,      // ON TOP, the two LOOP switches, START/STOP images
    Options,       // menu check marks and captions
    SingleClick,   // the single-click fields, their marks and the tc menu
    LivePosition,  // the POS read-out
    Layout,        // rows added or removed, panel height, scroll bar, window height, collapsed
    Mode,          // single-click or multi-click mode
    Marks,         // red marks of entry fields (tutorial, empty single-click fields)
};

// Step-row fields the engine puts the keyboard focus into.
enum class StepField { X, Y, Minutes, Seconds, Clicks, Loops };

// What the engine asks of the main window. Every call returns at once.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    virtual void StateChanged(StateChange change) = 0;
    virtual void Minimise() = 0;
    virtual void RestoreNormal() = 0;
    // Keyboard focus into a step row's field, scrolled into view.
    virtual void FocusStepField(int row, StepField field) = 0;
    // Keyboard focus into the POS panel's live X box.
    virtual void FocusLiveX() = 0;
    // Places the window's top left corner (screen pixels).
    virtual void MoveTo(double /*x*/, double /*y*/) {}
    // The window's width and height (pixels); the screen's size for centring dialogs.
    virtual double Width() const { return 259; }
    virtual double Height() const { return 0; }
    // Opens the tutorial window beside the main window, without waiting for it.
    virtual void OpenTutorial() {}
    // Applies the stored colour theme to the main window.
    virtual void ApplyColours() {}
    // Closes the about box, the tutorial and the settings-set loader if open.
    virtual void CloseOtherWindows() {}
};

// A window host that ignores everything: for code that runs without a window.
class NullWindowHost : public WindowHost {
public:
    void StateChanged(StateChange) override {}
    void Minimise() override {}
    void RestoreNormal() override {}
    void FocusStepField(int, StepField) override {}
    void FocusLiveX() override {}
};

}  // namespace tapwell
