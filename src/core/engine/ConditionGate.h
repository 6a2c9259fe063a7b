#pragma once

#include <optional>
#include <set>
#include <string>

#include "engine/EngineServices.h"
#include "engine/EngineState.h"
#include "engine/RunControl.h"
#include "engine/RunSupport.h"
#include "settings/StepCondition.h"

namespace tapwell {

// What a step does once its wait for the screen is over.
enum class AfterCondition {
    Act,   // the condition came (or its time-out says go on)
    Skip,  // leave out the step's action
    Stop,  // the run ends (a stop, or the time-out says so)
};

// The wait for the screen that a step with a condition makes after its
// interval, as both runs make it: the condition read from its stored text,
// the polls (WaitForCondition), and what its time-out action says when it
// does not come or cannot be tested. Values that cannot be used and waits
// that cannot be made are told through the error step, once a run for each
// step; a time-out that stops the run is told each time, with the step.
class ConditionGate {
public:
    ConditionGate(EngineState& state, EngineServices& services, RunSupport& support, RunControl& control);

    // A run begins: what was told in the last one may be told again.
    void NewRun() { m_told.clear(); }
    // `own` is the step's position (none when it is no number); `key`
    // tells steps apart for the messages, which begin with `label` ("Step 3").
    // `target` is where a picture found says to click; `waited` is set when
    // the wait took time.
    AfterCondition Await(const StepCondition& stored, std::optional<ScreenPoint> own, int key, const std::string& label,
                         std::optional<ScreenPoint>& target, bool& waited);

private:
    void TellOnce(int key, const std::string& text);

    EngineState& m_state;
    EngineServices& m_services;
    RunSupport& m_support;
    RunControl& m_control;
    std::set<int> m_told;
};

}  // namespace tapwell
