/*
 * Tests the object that carries a tutorial's field marks into the engine's state: writing them,
 * reading them back, and a whole tutorial walked through it. Every test builds its own
 * EngineState, hands it to the marks object and then looks at the state itself.
 */
#include "app/StateTutorialMarks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/TempFolder.h"
#include "settings/SettingsStore.h"
#include "support/Tutorial.h"

namespace tapwell {
namespace {

// Which of row 0's fields the state marks, by name.
std::string Marked(const EngineState& state) {
    std::string text;
    for (StepField field :
         {StepField::X, StepField::Y, StepField::Minutes, StepField::Seconds, StepField::Clicks, StepField::Loops}) {
        // Indexed by the StepField value, so the names must stay in the enum's order.
        static const char* kNames[] = {"X", "Y", "minutes", "seconds", "clicks", "loops"};
        const auto index = static_cast<size_t>(field);
        if (state.marks->tutorialMarks[index]) text += (text.empty() ? "" : " ") + std::string(kNames[index]);
    }
    return text;
}

TEST(StateTutorialMarks, ShowWritesTheStateAndMarksTheEditorPartForRedrawing) {
    EngineState state;
    StateTutorialMarks marks(state);
    // The six flags run in StepField order, so the second and the fifth stand for Y and clicks.
    marks.Show({false, true, false, false, true, false});
    EXPECT_EQ(Marked(state), "Y clicks");
    EXPECT_EQ(state.Changes().Take(), StateChanges{StateChange::Marks});
}

TEST(StateTutorialMarks, MarkedReadsWhatTheStateHoldsAndChangesNothing) {
    EngineState state;
    StateTutorialMarks marks(state);
    state.marks.Edit().tutorialMarks[static_cast<size_t>(StepField::Loops)] = true;
    // The edit above left a pending change; it is taken away here so that the last check sees only
    // what Marked() does.
    state.Changes().Take();
    EXPECT_EQ(marks.Marked(), (TutorialMarks::Fields{false, false, false, false, false, true}));
    EXPECT_TRUE(state.Changes().Pending().Empty());
}

// The tutorial's walk, as the step table sees it: each field it explains is
// marked in the engine's state under that field's own StepField.
TEST(StateTutorialMarks, TheTutorialMarksTheFieldsItExplainsInTheState) {
    test::TempFolder folder;
    SettingsStore settings(folder / "Settings.ini");
    EngineState state;
    StateTutorialMarks marks(state);
    Tutorial tutorial(marks, settings, nullptr);
    tutorial.Form_Load();
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        tutorial.Next();
        seen.push_back(Marked(state));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"minutes seconds", "X Y", "clicks", "loops", ""}));
    // The last step has already cleared the marks, so all are set again to show that Close()
    // clears them itself.
    state.marks.Edit().tutorialMarks.fill(true);
    tutorial.Close();
    EXPECT_EQ(Marked(state), "");
}

}  // namespace
}  // namespace tapwell
