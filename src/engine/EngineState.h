#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/ColourWords.h"
#include "engine/HintLine.h"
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
};

// The Single-Click panel: the job, the tc menu, the LOOP switch and the red
// marks of fields found empty at START.
struct SingleClickState {
    SingleClickJob job;
    bool leftClick = true;   // tc menu "Left Click"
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
    std::string ticks;        // tenths of a second left, as text
    bool released = false;
};

// Everything the engine reads and writes: what the main window shows, and the
// flags the runs share. The window draws it; the handlers change it.
struct EngineState {
    StepTable table;
    std::vector<ColourWord> numberColours = std::vector<ColourWord>(1, kWhite);  // one per row
    std::string themeFontColor;  // the stored text colour after normalisation; empty before any theme
    HintLine hint;
    std::string totalClicks = "0";
    bool onTop = false;
    bool tableLoop = false;  // LOOP of the multi-click run
    SingleClickState single;
    OptionMarks options;
    MouseSaverState saver;
    bool stopRequested = false;
    std::int16_t currentStep = 0;
    std::int16_t captureRow = 0;
    bool f12Held = false;
    bool buttonHeld = false;
    std::string liveX;  // the POS read-out, as the live display last wrote it
    std::string liveY;
    std::string osName;
    bool runActive = false;  // a run is in progress; a second START is refused

    // The idle colour of the step numbers: the theme's text colour, white
    // before any theme or when the stored value is not a number.
    ColourWord ThemeFontColour() const;
    // Colours a step number if the row exists.
    void PaintNumber(int row, ColourWord colour);
    // Keeps one colour per row after the rows changed.
    void SyncRowMarks();
    // A row of the table, or nothing when it does not exist.
    Step* RowOrNull(int row);
};

}  // namespace tapwell
