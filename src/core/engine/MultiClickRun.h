#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "engine/EngineServices.h"
#include "engine/EngineState.h"
#include "engine/ConditionGate.h"
#include "engine/EngineTimers.h"
#include "engine/MouseSaver.h"
#include "engine/RunControl.h"
#include "engine/RunSupport.h"

namespace tapwell {

// Performs the step table row by row: per step it waits its interval, moves
// the pointer (gliding if asked), clicks, types, and repeats the step as its
// loop count says; the whole table repeats while LOOP is on. The step numbers
// show the progress: red while waiting, green once acting, yellow while the
// mouse saver holds the run.
//
// No error stops this run: an operation that fails (a field that is not a
// number, a row that no longer exists) is skipped and the run goes on. A test
// whose value cannot be computed counts as passed.
class MultiClickRun {
public:
    MultiClickRun(EngineState& state, EngineServices& services, EngineTimers& timers, RunSupport& support,
                  RunControl& control, MouseSaver& saver);

    // The whole run, from START of the control bar (or AutoStart) to its end.
    // `passes`, when given, is how many times the table is performed, LOOP or
    // not; the run then ends as one with LOOP off does.
    RunEnd Perform(std::optional<int> passes = std::nullopt);

private:
    void Start();
    // False when a stop ended the run. `busy` is set when the step waited,
    // clicked or typed.
    bool PerformStep(int row, bool& busy);
    void Hold();
    // Waits for the step's screen condition, if it has one; `target` is
    // where a picture found says to click, `waited` is set when time passed.
    AfterCondition AwaitCondition(int row, std::optional<ScreenPoint>& target, bool& waited);
    // Moves, clicks and types; true when a click was made or text typed. The
    // pointer goes to `target` when given, else to the step's position.
    bool Act(int row, std::optional<ScreenPoint> target = std::nullopt);
    // The key strokes typed; 0 when the text was refused.
    std::uint64_t TypeStepText(int row, const std::string& text);
    // Tells the user, once a run for each step, of the keys the desktop
    // could not type (InputOps::TakeUntypedStrokes); returns how many strokes
    // were left out.
    std::size_t ReportUntypedStrokes(int row);

    EngineState& m_state;
    EngineServices& m_services;
    EngineTimers& m_timers;
    RunSupport& m_support;
    RunControl& m_control;
    MouseSaver& m_saver;
    std::set<int> m_refusedTexts;     // rows whose text to type was refused this run
    std::set<int> m_untypedReported;  // rows whose untyped keys were reported this run
    ConditionGate m_gate;
};

}  // namespace tapwell
