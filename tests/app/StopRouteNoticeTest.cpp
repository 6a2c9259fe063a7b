#include <gtest/gtest.h>

#include <string>

#include "app/Tapwell.h"
#include "helpers/AppFixture.h"

namespace tapwell::test {
namespace {

// Where Escape cannot reach a run from other windows, the first START of
// either kind says how to stop it instead, in a box before its run; later
// STARTs run without a word, and where Escape is heard no START asks.
TEST_F(AppFixture, TheFirstStartSaysOnceHowToStopWhereEscapeIsNotHeard) {
    SetSteps({{"400", "300", "0", "0", "1", "0"}});
    state.run.Edit().tableLoop = false;
    state.single.Edit().job = SingleClickJob{"500", "200", "0", "0", "1"};
    const std::string notice = "Escape does not reach Tapwell here: run tapwell --stop.";
    struct Case {
        std::string notice;
        bool singleClickFirst;
    };
    const Case cases[] = {{notice, false}, {notice, true}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice + (c.singleClickFirst ? " single-click first" : " table first"));
        dialogs.ClearLog();
        const int clicksBefore = desktop.LeftClicks();
        app.SetStopRouteNotice(c.notice);
        dialogs.QueueAnswer(DialogAnswer::Ok);
        if (c.singleClickFirst)
            app.Command3_Click();
        else
            app.Command2_Click();
        app.Command2_Click();
        app.Command3_Click();
        const std::vector<std::string> said =
            c.notice.empty() ? std::vector<std::string>{}
                             : std::vector<std::string>{"message \"Tapwell\" Ok Information: " + c.notice + " -> Ok"};
        EXPECT_EQ(dialogs.Log(), said);
        // Every START ran: the box held only the first.
        EXPECT_GE(desktop.LeftClicks() - clicksBefore, 2);
    }
}

}  // namespace
}  // namespace tapwell::test
