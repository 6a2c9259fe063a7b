// A run takes the desktop's stop keys for its time and gives them back
// however it ends; a START refused during a run takes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "helpers/AppFixture.h"

namespace tapwell::test {
namespace {

class StopKeysTakenTest : public AppFixture {
protected:
    StopKeysTakenTest() {
        state.options.Edit().startMin = false;
        state.options.Edit().mouseSaver = false;
    }
};

TEST_F(StopKeysTakenTest, EachRunTakesTheStopKeysForItsTimeOnly) {
    enum class Run { TableToItsEnd, TableStoppedByEscape, SingleClickLoopStoppedByEscape };
    for (const Run run : {Run::TableToItsEnd, Run::TableStoppedByEscape, Run::SingleClickLoopStoppedByEscape}) {
        SCOPED_TRACE(static_cast<int>(run));
        const auto before = static_cast<std::ptrdiff_t>(desktop.StopKeyChanges().size());
        auto changes = [&] {
            return std::vector<bool>(desktop.StopKeyChanges().begin() + before, desktop.StopKeyChanges().end());
        };
        std::vector<bool> duringRun;
        loop.After(1s, [&] {
            duringRun = changes();
            app.Command2_Click();  // refused: a run is active
        });
        if (run != Run::TableToItsEnd) loop.After(2s, [&] { desktop.TapKey(kVkEscape); });
        switch (run) {
            case Run::TableToItsEnd:
                SetSteps({{"10", "20", "0", "3", "1", "0"}});
                app.Command2_Click();
                break;
            case Run::TableStoppedByEscape:
                SetSteps({{"10", "20", "5", "0", "1", "0"}});
                app.Command2_Click();
                break;
            case Run::SingleClickLoopStoppedByEscape:
                state.single.Edit().job = SingleClickJob{"5", "6", "0", "1", "1"};
                state.single.Edit().loop = true;
                app.Command3_Click();
                break;
        }
        loop.Pump();
        EXPECT_EQ(duringRun, std::vector<bool>{true});
        EXPECT_EQ(changes(), (std::vector<bool>{true, false}));
        EXPECT_FALSE(state.run->runActive);
    }
}

}  // namespace
}  // namespace tapwell::test
