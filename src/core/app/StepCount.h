#pragma once

#include <string>

#include "engine/EngineServices.h"
#include "engine/EngineState.h"

namespace tapwell {

// Changing the number of steps: the dialog, rebuilding the rows, and the
// layout that follows from the number of rows.
class StepCount {
public:
    StepCount(EngineState& state, EngineServices& services);

    // The menu item "Change # of Steps" (also opened by start-up for a count of 0):
    // input box "Please enter number of steps:", title "Set Steps for " + AppCaption(),
    // default "10", placed at the screen's centre less half the window. Empty,
    // cancelled or not numeric: nothing changes. "0": the count becomes the
    // number of rows on screen. A number that is not a whole number from 1 to
    // 32768 is refused with a message saying so, and nothing changes.
    // Otherwise: the count becomes the answer as typed; the window collapses to
    // 32 px with "LOADING" in the hint line (events processed once); row 0 is
    // reset (its seven texts "0", Left, typing off); RebuildStepRows; the six
    // number fields of every row are loaded from the settings file; the hint
    // line is emptied. Errors go to the error step as "Array_Change".
    void SetSteps_Click();

    // Makes the rows match the count: growing keeps every row and adds copies
    // of row 0; otherwise rows 1.. are removed and created anew. Then the
    // layout: panel height, control bar, scroll bar and window height, and the
    // window is no longer collapsed.
    void RebuildStepRows();

    // The layout for `steps` steps with `rows` rows on screen.
    static TableLayout ComputeLayout(int steps, int rows);

    static constexpr const char* kPrompt = "Please enter number of steps:";
    static constexpr const char* kRefused = "The number of steps must be a whole number from 1 to 32768.";

private:
    EngineState& m_state;
    EngineServices& m_services;
};

}  // namespace tapwell
