#include "app/StateTutorialMarks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/TempFolder.h"
#include "settings/SettingsStore.h"
#include "support/Tutorial.h"

namespace tapwell {
namespace {

// Notes, at each redraw of the marks, which of row 0's fields the state marks.
class MarksWindow : public NullWindowHost {
public:
    explicit MarksWindow(const EngineState& state) : m_state(state) {}
    void StateChanged(StateChange change) override {
        ++changes;
        if (change == StateChange::Marks) seen.push_back(Marked(m_state));
    }
    static std::string Marked(const EngineState& state) {
        std::string text;
        for (StepField field : {StepField::X, StepField::Y, StepField::Minutes, StepField::Seconds, StepField::Clicks,
                                StepField::Loops}) {
            static const char* kNames[] = {"X", "Y", "minutes", "seconds", "clicks", "loops"};
            const auto index = static_cast<size_t>(field);
            if (state.tutorialMarks[index]) text += (text.empty() ? "" : " ") + std::string(kNames[index]);
        }
        return text;
    }
    std::vector<std::string> seen;
    int changes = 0;

private:
    const EngineState& m_state;
};

TEST(StateTutorialMarks, ShowWritesTheStateBeforeTheWindowRedraws) {
    EngineState state;
    MarksWindow window(state);
    StateTutorialMarks marks(state, window);
    marks.Show({false, true, false, false, true, false});
    EXPECT_EQ(MarksWindow::Marked(state), "Y clicks");
    EXPECT_EQ(window.seen, std::vector<std::string>{"Y clicks"});
    EXPECT_EQ(window.changes, 1);
}

TEST(StateTutorialMarks, MarkedReadsWhatTheStateHolds) {
    EngineState state;
    MarksWindow window(state);
    StateTutorialMarks marks(state, window);
    state.tutorialMarks[static_cast<size_t>(StepField::Loops)] = true;
    EXPECT_EQ(marks.Marked(), (TutorialMarks::Fields{false, false, false, false, false, true}));
    EXPECT_EQ(window.changes, 0);
}

// The tutorial's walk, as the step table sees it: each field it explains is
// marked in the engine's state under that field's own StepField.
TEST(StateTutorialMarks, TheTutorialMarksTheFieldsItExplainsInTheState) {
    test::TempFolder folder;
    SettingsStore settings(folder / "Settings.ini");
    EngineState state;
    MarksWindow window(state);
    StateTutorialMarks marks(state, window);
    Tutorial tutorial(marks, settings, nullptr);
    tutorial.Form_Load();
    for (int i = 0; i < 5; ++i) tutorial.Next();
    EXPECT_EQ(window.seen, (std::vector<std::string>{"minutes seconds", "X Y", "clicks", "loops", ""}));
    state.tutorialMarks.fill(true);
    tutorial.Close();
    EXPECT_EQ(MarksWindow::Marked(state), "");
    EXPECT_EQ(window.seen.back(), "");
}

}  // namespace
}  // namespace tapwell
