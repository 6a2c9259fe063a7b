#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/ColourWords.h"
#include "engine/HintLine.h"
#include "engine/StateChange.h"
#include "engine/WindowLayout.h"
#include "settings/SingleClickJob.h"
#include "settings/StepTable.h"

namespace tapwell {

// The check marks of the options menu; the check mark is an option's only state.
struct OptionMarks {
    bool showCount = false;         // "Show countdown"
    bool smoothPointer = false;     // "Smooth pointer scroll"
    bool startMin = true;           // "Minimize on START"
    bool mouseSaver = true;         // "MouseSaver"
    bool errorLogging = false;      // "Error Logging"
    bool autoStart = false;         // "AutoStart"
    bool startWithWindows = false;  // "Start with Windows"
    bool clickDetection = false;    // "Click Detection Enabled"
    bool hotKeys = false;           // "Enable HotKeys"
    bool recordSteps = false;       // "Record Steps": never stored
    bool recordPictures = false;    // "Record pictures": each recorded click waits for its picture
    // The menu's three numbers, 0 to 50; 0 is off.
    int jitterPixels = 0;    // "Random offset...": a click lands within this radius
    int jitterPercent = 0;   // "Random timing...": a wait is stretched or shrunk by up to this
    int saverTolerance = 0;  // "Mouse saver tolerance...": shorter moves do not start the hold
};

// The Single-Click panel: the job, the tc menu, the LOOP switch and the red
// marks of fields found empty at START.
struct SingleClickState {
    SingleClickJob job;
    bool leftClick = true;    // tc menu "Left Click"
    bool rightClick = false;  // tc menu "Right Click"
    bool sendText = false;    // tc menu "Send Text"
    std::string sendTextValue;
    bool loop = false;  // the panel's LOOP switch
    // X, Y, minutes, seconds marked red because they were empty at START.
    std::array<bool, 4> emptyMarks{};
};

struct MouseSaverState {
    std::int16_t delay = 60;  // seconds
    std::int16_t lastX = 0;   // 0: not seen yet
    std::int16_t lastY = 0;
    int ticks = 0;  // tenths of a second left
    bool released = false;
};

// Where the step table and the bars below it sit, in pixels of the window;
// follows the number of rows and the panel in use.
struct TableLayout {
    double panelTop = layout::kPanelTop;  // top of the Multi-Click panel at scroll position 0
    double panelHeight = 68.001;          // (n + 1) x 6.667 + (n + 1) x 19 + 16.667; here n = 1
    double frame5Top = 173.001;           // the control bar's top
    double windowHeight = 214.001;
    bool scrollVisible = false;  // more than 10 steps
    int scrollMax = 0;           // 0 or negative: the scroll bar runs from 0 down to it
    int scrollValue = 0;         // 0 .. scrollMax
    bool collapsed = false;      // held at 32 pixels while the rows are rebuilt
    bool singleMode = false;     // the Single-Click panel is the enabled one
};

// What the runs share, and what the window shows of them.
struct RunState {
    std::string totalClicks = "0";
    bool onTop = false;
    bool tableLoop = false;  // LOOP of the multi-click run
    bool stopRequested = false;
    bool runActive = false;  // a run is in progress; a second START is refused
    std::int16_t currentStep = 0;
};

// What the POS read-out shows where the pointer's place cannot be read live.
inline constexpr const char* kUnknownPosition = "-";

// Position capture: the POS read-out, the row F12 and the digits fill next.
struct CaptureState {
    std::string liveX;  // the POS read-out, as the live display last wrote it
    std::string liveY;
    // False where the desktop does not tell where the pointer is: the
    // read-out then shows kUnknownPosition rather than a stale place.
    bool liveKnown = true;
    std::int16_t captureRow = 0;
    bool f12Held = false;
    bool buttonHeld = false;
};

// What the step table shows beside the steps: their notes and the tutorial's red marks.
struct StepMarks {
    std::vector<std::string> notes = std::vector<std::string>(1);  // one per row position; "" for none
    // Fields of row 0 marked red by the tutorial, indexed by StepField.
    std::array<bool, 6> tutorialMarks{};
};

// The editors' scratch values, which nothing shows.
struct EditorScratch {
    std::int16_t fillDownCount = 0;
    std::int16_t fillDownRow = 0;
    std::string noteRow;  // the row whose note "Add Note" edits, in decimal
};

// What the program learnt of the system at start-up.
struct SystemTraits {
    std::string osName;
    // The system can wake a wait with a timer; without it (Windows 95) a wait
    // polls out its whole time.
    bool waitableTimers = true;
};

// Everything the engine reads and writes: what the main window shows, and the
// flags the runs share. The window only reads it; the handlers change it. Each
// part marks itself changed when written, and the window is told the changed
// parts once per turn of the event loop.
class EngineState {
public:
    EngineState() = default;
    EngineState(const EngineState&) = delete;
    EngineState& operator=(const EngineState&) = delete;

    ChangeMarks& Changes() { return m_changes; }

private:
    // Declared first: every part below refers to it.
    ChangeMarks m_changes;

public:
    StatePart<HintLine> hint{m_changes, StateChange::Hint};
    StatePart<StepTable> table{m_changes, StateChange::Table};
    // One per row.
    StatePart<std::vector<ColourWord>> numberColours{m_changes, StateChange::StepColours,
                                                     std::vector<ColourWord>(1, kWhite)};
    StatePart<RunState> run{m_changes, StateChange::Run};
    StatePart<CaptureState> capture{m_changes, StateChange::Capture};
    StatePart<MouseSaverState> saver{m_changes, StateChange::Saver};
    StatePart<TableLayout> layout{m_changes, StateChange::Layout};
    StatePart<StepMarks> marks{m_changes, StateChange::Marks};
    StatePart<SingleClickState> single{m_changes, StateChange::Single};
    StatePart<OptionMarks> options{m_changes, StateChange::Options};
    // The stored text colour after normalisation; empty before any theme. It
    // shows only through the step numbers it paints.
    std::string themeFontColor;
    SystemTraits system;
    EditorScratch editor;

    // The idle colour of the step numbers: the theme's text colour, white
    // before any theme or when the stored value is not a number.
    ColourWord ThemeFontColour() const;
    // Colours a step number if the row exists.
    void PaintNumber(int row, ColourWord colour);
    // Every step number of the run back to the idle colour.
    void PaintIdleNumbers();
    // Keeps one colour (and one note slot) per row after the rows changed.
    void SyncRowMarks();
    // A row of the table, or nothing when it does not exist.
    const Step* RowOrNull(int row) const;
    // A row of the table to write (the table is marked changed), or nothing
    // when it does not exist.
    Step* EditRow(int row);
};

}  // namespace tapwell
