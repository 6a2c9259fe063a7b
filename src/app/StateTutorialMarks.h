#pragma once

#include "engine/EngineState.h"
#include "engine/WindowHost.h"
#include "support/TutorialMarks.h"

namespace tapwell {

// The tutorial's marks kept in the engine's state, where the step table draws
// them from, with the main window told to redraw them.
class StateTutorialMarks : public TutorialMarks {
public:
    StateTutorialMarks(EngineState& state, WindowHost& window) : m_state(state), m_window(window) {}

    Fields Marked() const override;
    void Show(const Fields& marks) override;

private:
    EngineState& m_state;
    WindowHost& m_window;
};

}  // namespace tapwell
