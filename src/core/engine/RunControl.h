#pragma once

#include "engine/EngineServices.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"

namespace tapwell {

// Ends and pauses runs: the stop routine, the Escape poll and the F6 pause.
class RunControl {
public:
    RunControl(EngineState& state, EngineServices& services, EngineTimers& timers);

    // Asks a running run to end at its next stop test and puts the window back
    // into its idle look. It only writes state and never waits, so it is safe
    // from inside any pump. Errors go to the error step as "StopButton".
    void StopRun();
    // Escape, pressed now or since the previous poll, stops, wherever the
    // focus is; true when it did.
    bool EscapePoll();
    // F6 opens the modal pause box inside whatever pump is running.
    void PausePoll();

    static constexpr const char* kPauseText = "Paused. Press OK to resume.";
    static constexpr const char* kPauseTitle = "PAUSED";

private:
    void DoStopRun();

    EngineState& m_state;
    EngineServices& m_services;
    EngineTimers& m_timers;
};

}  // namespace tapwell
