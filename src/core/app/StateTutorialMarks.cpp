#include "app/StateTutorialMarks.h"

namespace tapwell {

// The marks are indexed by StepField in the state; the tutorial counts its
// fields in the same order.
static_assert(static_cast<int>(StepField::X) == 0 && static_cast<int>(StepField::Y) == 1 &&
              static_cast<int>(StepField::Minutes) == 2 && static_cast<int>(StepField::Seconds) == 3 &&
              static_cast<int>(StepField::Clicks) == 4 && static_cast<int>(StepField::Loops) == 5);
static_assert(std::tuple_size_v<TutorialMarks::Fields> == std::tuple_size_v<decltype(StepMarks::tutorialMarks)>);

TutorialMarks::Fields StateTutorialMarks::Marked() const { return m_state.marks->tutorialMarks; }

void StateTutorialMarks::Show(const Fields& marks) { m_state.marks.Edit().tutorialMarks = marks; }

}  // namespace tapwell
