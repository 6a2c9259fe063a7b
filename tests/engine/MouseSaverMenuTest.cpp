// The MouseSaver menu item and its delay question.
#include <gtest/gtest.h>

#include "helpers/AppFixture.h"

namespace tapwell::test {
namespace {

// Each case queues the dialog replies before the click, because the handler asks and reads its
// answers before it returns; the checks then compare the option, the delay in use and the stored
// text.
class MouseSaverMenuTest : public AppFixture {
protected:
    // The click toggles the option, so it must start off for a click to reach the question.
    MouseSaverMenuTest() { state.options.Edit().mouseSaver = false; }
};

TEST_F(MouseSaverMenuTest, RefusedAnswersAskAgainUntilOneIsAccepted) {
    // 61 and 0 lie just outside the range 1 to 60. Each refusal uses up two queued replies: the
    // typed text, then the Ok that closes the message.
    for (const char* answer : {"61", "word", "0"}) {
        dialogs.QueueInput(std::string(answer));
        dialogs.QueueAnswer(DialogAnswer::Ok);
    }
    dialogs.QueueInput(std::string("60"));
    app.mousesaver_Click();
    const std::string ask = "input \"MouseSaver Delay\" default \"60\": Delay in seconds:";
    const std::string refuse = "message \"Tapwell\" Ok Information: Delay can only be a number between 1 and 60 -> Ok";
    EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{ask + " -> \"61\"", refuse, ask + " -> \"word\"", refuse,
                                                       ask + " -> \"0\"", refuse, ask + " -> \"60\""}));
    EXPECT_TRUE(state.options->mouseSaver);
    EXPECT_EQ(state.saver->delay, 60);
    EXPECT_EQ(MouseSaver::Caption(state.saver->delay), "MouseSaver: 60");
    EXPECT_EQ(app.Settings().ReadSetting("FORM", "MSaverDelay"), "60");
}

TEST_F(MouseSaverMenuTest, TheAnswerIsStoredAsTypedAndRoundedForUse) {
    // 4.5 lies midway between 4 and 5, so it tells ties-to-even (4) from rounding half up (5).
    dialogs.QueueInput(std::string(" 4.5 "));
    app.mousesaver_Click();
    EXPECT_EQ(state.saver->delay, 4);                                     // ties to even
    EXPECT_EQ(app.Settings().ReadSetting("FORM", "MSaverDelay"), "4.5");  // blanks dropped on read
}

TEST_F(MouseSaverMenuTest, CancelLeavesTheOptionOnWithThePreviousDelay) {
    state.saver.Edit().delay = 5;
    // nullopt plays Cancel: no text comes back, so the delay of 5 must survive.
    dialogs.QueueInput(std::nullopt);
    app.mousesaver_Click();
    EXPECT_TRUE(state.options->mouseSaver);
    EXPECT_EQ(state.saver->delay, 5);
    EXPECT_EQ(app.Settings().ReadSetting("FORM", "MSaverDelay"), "");
}

TEST_F(MouseSaverMenuTest, ClickingACheckedItemTurnsItOffWithoutAsking) {
    // With no reply queued, the empty log shows that switching off skips the question.
    state.options.Edit().mouseSaver = true;
    app.mousesaver_Click();
    EXPECT_FALSE(state.options->mouseSaver);
    EXPECT_TRUE(dialogs.Log().empty());
}

}  // namespace
}  // namespace tapwell::test
