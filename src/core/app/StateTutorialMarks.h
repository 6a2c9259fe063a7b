#pragma once

#include "engine/EngineState.h"
#include "engine/WindowHost.h"
#include "support/TutorialMarks.h"

namespace tapwell {

// The tutorial's marks kept in the engine's state, where the step table draws
// them from.
class StateTutorialMarks : public TutorialMarks {
public:
    explicit StateTutorialMarks(EngineState& state) : m_state(state) {}

    Fields Marked() const override;
    void Show(const Fields& marks) override;

private:
    EngineState& m_state;
};

}  // namespace tapwell
