// A set saved, the state changed, the set loaded, the program started again:
// the set's table and options are back.
#include <gtest/gtest.h>

#include "app/Lifecycle.h"
#include "helpers/AppFixture.h"
#include "options/OptionsMenu.h"
#include "options/SettingsSets.h"

namespace tapwell::test {
namespace {

class SettingsSetRoundTripTest : public AppFixture {};

TEST_F(SettingsSetRoundTripTest, ALoadedSetIsWhatTheNextStartShows) {
    SetSteps({{"11", "12", "0", "3", "2", "1"}, {"21", "22", "1", "0", "1", "0"}});
    state.table.Edit().Row(1).button = ClickButton::Right;
    state.table.Edit().Row(1).typing = true;
    state.table.Edit().Row(1).textToType = "saved text";
    state.options.Edit().errorLogging = true;
    state.run.Edit().totalClicks = "17";
    app.Life().FormUnload();  // the options written at shut-down are in the set too
    dialogs.QueueInput(std::string("Mine"));
    dialogs.QueueAnswer(DialogAnswer::Ok);
    ASSERT_EQ(app.Sets().SaveSettingsSet(SettingsSetValues::From(state)), SaveSetOutcome::Saved);

    // The user goes on and changes everything, and the program saves it.
    SetSteps({{"1", "1", "0", "0", "0", "0"}});
    state.options.Edit().errorLogging = false;
    state.run.Edit().totalClicks = "99";
    app.Life().FormUnload();

    dialogs.QueueAnswer(DialogAnswer::Yes);
    dialogs.QueueAnswer(DialogAnswer::Ok);
    ASSERT_TRUE(EndsProgram(app.Sets().LoadSettingsSet("Mine.cfg")));

    // The next start of the program.
    RecordingWindow otherWindow{state};
    Tapwell next{TapwellServices{desktop, loop, dialogs, shell, system, autostart}, folder.Path()};
    next.SetWindowHost(&otherWindow);
    next.Life().FormLoad();
    const EngineState& restored = next.EditState();
    ASSERT_EQ(restored.table->StepCountText(), "2");
    EXPECT_EQ(restored.table->Row(0), (Step{"11", "12", "0", "3", "2", "1", ClickButton::Left, false, ""}));
    EXPECT_EQ(restored.table->Row(1), (Step{"21", "22", "1", "0", "1", "0", ClickButton::Right, true, "saved text"}));
    EXPECT_TRUE(restored.options->errorLogging);
    EXPECT_EQ(restored.run->totalClicks, "17");
    next.SetWindowHost(nullptr);
}

}  // namespace
}  // namespace tapwell::test
