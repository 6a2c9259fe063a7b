#pragma once

#include <optional>

#include "engine/ConditionGate.h"
#include "engine/EngineServices.h"
#include "engine/EngineState.h"
#include "engine/RunControl.h"
#include "engine/RunSupport.h"

namespace tapwell {

// Clicks one position at a fixed interval, once or while LOOP is on: waits,
// places the pointer, clicks with the chosen button, optionally clicks once
// more and types the text to send. Reads the panel's fields afresh each time.
// A job with a screen condition waits for it after each interval, as a step
// does (ConditionGate).
class SingleClickRun {
public:
    SingleClickRun(EngineState& state, EngineServices& services, RunSupport& support, RunControl& control);

    // The whole run, from START of the Single-Click panel to its end. A
    // failure ends it and goes to the error step as "StartButton". `times`,
    // when given, is how many times the job is done, LOOP or not; the run
    // then ends as one with LOOP off does.
    RunEnd Perform(std::optional<int> times = std::nullopt);

    static constexpr const char* kMissingFields = "Please select X and Y coordinates";

private:
    RunEnd Run(std::optional<int> times);

    EngineState& m_state;
    EngineServices& m_services;
    RunSupport& m_support;
    RunControl& m_control;
    ConditionGate m_gate;
};

}  // namespace tapwell
