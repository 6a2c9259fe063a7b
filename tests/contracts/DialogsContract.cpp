/*
 * Holds every dialog backend to the same answers, using a simulated user. Each test first tells
 * the subject how the user will act, then opens the box, whose call returns only once it has been
 * answered. The last test also runs a timer on the subject's event loop to show that an open box
 * does not stall the program.
 */
#include "contracts/DialogsContract.h"

namespace tapwell::contract {

using namespace std::chrono_literals;

std::string DialogsBackendName(const ::testing::TestParamInfo<DialogsBackend>& info) { return info.param.name; }

// Each test program instantiates the contracts of the backends it has.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DialogsContract);

void DialogsContract::SetUp() {
    m_subject = GetParam().make();
    // A fatal failure here makes GoogleTest skip the test body, so the accessors never dereference
    // a null subject.
    ASSERT_NE(m_subject, nullptr);
}

TEST_P(DialogsContract, AMessageBoxAnswersTheButtonPressed) {
    const std::pair<MessageButtons, DialogAnswer> cases[] = {
        {MessageButtons::Ok, DialogAnswer::Ok},
        {MessageButtons::YesNo, DialogAnswer::Yes},
        {MessageButtons::YesNo, DialogAnswer::No},
    };
    for (const auto& [buttons, button] : cases) {
        SCOPED_TRACE(static_cast<int>(button));
        // Has to come before the box opens: the MessageBox call blocks, so there is no later
        // moment to give the answer.
        Subject().Answer(UserAnswer::Press(button));
        EXPECT_EQ(Boxes().MessageBox("Save the changes?", "Tapwell", buttons, MessageIcon::Question), button);
    }
}

TEST_P(DialogsContract, ClosingAMessageBoxAnswersItsLastButton) {
    // Closing a Yes/No box counts as No, so dismissing a question never agrees to it. A box with
    // only OK has no other answer to give.
    const std::pair<MessageButtons, DialogAnswer> cases[] = {{MessageButtons::YesNo, DialogAnswer::No},
                                                             {MessageButtons::Ok, DialogAnswer::Ok}};
    for (const auto& [buttons, answer] : cases) {
        SCOPED_TRACE(static_cast<int>(buttons));
        Subject().Answer(UserAnswer::Close());
        EXPECT_EQ(Boxes().MessageBox("text", "title", buttons, MessageIcon::None), answer);
    }
}

TEST_P(DialogsContract, AnInputBoxGivesTheTextTyped) {
    // Characters of two and three UTF-8 bytes show that typed text comes back as UTF-8, unchanged.
    Subject().Answer(UserAnswer::Type("Zw\xC3\xB6lf \xE2\x82\xAC 12"));
    EXPECT_EQ(Boxes().InputBox("How many steps?", "Tapwell v1.2", "12", DialogPosition{140, 90}),
              std::optional<std::string>("Zw\xC3\xB6lf \xE2\x82\xAC 12"));
    Subject().Answer(UserAnswer::Type(""));
    EXPECT_EQ(Boxes().InputBox("Name?", "Tapwell", "default"), std::optional<std::string>(""))
        << "an emptied box is an empty answer, not a cancel";
}

TEST_P(DialogsContract, AnInputBoxAcceptedUnchangedGivesItsDefault) {
    // Accepts without typing, which differs from typing an empty text: here the default must come
    // back.
    Subject().Answer(UserAnswer::Accept());
    EXPECT_EQ(Boxes().InputBox("Name?", "Tapwell", "default"), std::optional<std::string>("default"));
}

TEST_P(DialogsContract, AClosedInputBoxGivesNothing) {
    Subject().Answer(UserAnswer::Close());
    // An empty optional lets callers tell a cancel from an answer that happens to be empty.
    EXPECT_EQ(Boxes().InputBox("Name?", "Tapwell", "default"), std::nullopt);
}

// A pause box or a question opened from a tick keeps the program live.
TEST_P(DialogsContract, TimersKeepTickingWhileABoxIsOpen) {
    int ticks = 0;
    // Held in a local variable so that the same timer stays alive across both boxes.
    auto timer = Subject().Loop().CreateTimer([&] { ++ticks; });
    timer->SetInterval(10ms);
    timer->SetEnabled(true);
    // Keeps the box open for 150 ms, time for about 15 periods of 10 ms. Asking for only 3 ticks
    // leaves room for coarse system timers and a busy machine.
    Subject().Answer(UserAnswer::Press(DialogAnswer::Ok, 150ms));
    Boxes().MessageBox("Paused. Press OK to resume.", "PAUSED", MessageButtons::Ok, MessageIcon::None);
    EXPECT_GE(ticks, 3);
    // Ticks from the message box must not count towards the input box, which has to keep the loop
    // running by itself.
    const int afterMessage = ticks;
    Subject().Answer(UserAnswer::Type("5", 150ms));
    EXPECT_EQ(Boxes().InputBox("Delay?", "Tapwell", "2"), std::optional<std::string>("5"));
    EXPECT_GE(ticks - afterMessage, 3);
}

}  // namespace tapwell::contract
