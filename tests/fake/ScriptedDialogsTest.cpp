/*
 * Runs the scripted dialogs through the shared contract, then checks how a reply is chosen: from
 * the queue first, then from the responder, and otherwise as if the user had closed the box. Boxes
 * held open run on virtual time, so a hold of 15 seconds also drives the timers of the loop that
 * the dialogs were given.
 */
#include "platform/fake/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "contracts/DialogsContract.h"
#include "platform/fake/VirtualEventLoop.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using contract::DialogsContract;

// The user's answers go through the script's own ways: a queued answer or
// input, a responder for the default, and nothing scripted for closing.
class ScriptedDialogsSubject : public contract::DialogsSubject {
public:
    Dialogs& Boxes() override { return m_dialogs; }
    EventLoop& Loop() override { return m_loop; }
    void Answer(const contract::UserAnswer& answer) override {
        // Drops the responder that an earlier Accept installed. Otherwise it would answer a later
        // Close, which relies on nothing being scripted.
        m_dialogs.SetResponder({});
        switch (answer.act) {
            case contract::UserAnswer::Act::Press: m_dialogs.QueueAnswer(answer.button, answer.hold); break;
            case contract::UserAnswer::Act::Type: m_dialogs.QueueInput(answer.text, answer.hold); break;
            case contract::UserAnswer::Act::Accept:
                // The hold time is copied into the lambda because the responder runs later, when a
                // box opens, and the answer passed by reference may be gone by then.
                m_dialogs.SetResponder([hold = answer.hold](const DialogRequest& request) {
                    DialogReply reply;
                    reply.input = request.defaultText;
                    reply.hold = hold;
                    return reply;
                });
                break;
            case contract::UserAnswer::Act::Close: break;
        }
    }

private:
    VirtualEventLoop m_loop;
    // Declared after the loop because it takes the loop's address, so the loop is built first and
    // destroyed last.
    ScriptedDialogs m_dialogs{&m_loop};
};

INSTANTIATE_TEST_SUITE_P(Scripted, DialogsContract,
                         ::testing::Values(contract::DialogsBackend{
                             "Scripted", [] { return std::make_unique<ScriptedDialogsSubject>(); }}),
                         contract::DialogsBackendName);

TEST(ScriptedDialogsTest, AHeldBoxKeepsTheLoopRunningAsAModalBoxDoes) {
    VirtualEventLoop loop;
    ScriptedDialogs dialogs(&loop);
    int ticks = 0;
    auto timer = loop.CreateTimer([&] { ++ticks; });
    timer->SetInterval(100ms);
    timer->SetEnabled(true);

    dialogs.QueueAnswer(DialogAnswer::Ok, 15s);
    dialogs.QueueInput("me@example.org", 250ms);
    EXPECT_EQ(dialogs.MessageBox("Paused. Press OK to resume.", "PAUSED", MessageButtons::Ok, MessageIcon::None),
              DialogAnswer::Ok);
    EXPECT_EQ(loop.Elapsed(), 15s);
    // A tick every 100 ms over 15 s makes 150, including the one due at the very moment the box
    // closes.
    EXPECT_EQ(ticks, 150);
    EXPECT_EQ(dialogs.InputBox("Row?", "Tapwell v1.2", "3", DialogPosition{10, 20}), "me@example.org");
    // The second hold adds to the first: 15000 + 250 = 15250 ms.
    EXPECT_EQ(loop.Elapsed(), 15250ms);

    EXPECT_EQ(dialogs.Log(),
              (std::vector<std::string>{
                  "message \"PAUSED\" Ok None: Paused. Press OK to resume. -> Ok held 15000ms",
                  "input \"Tapwell v1.2\" default \"3\" at 10,20: Row? -> \"me@example.org\" held 250ms"}));
    EXPECT_EQ(dialogs.UnscriptedCount(), 0);
}

TEST(ScriptedDialogsTest, UnscriptedBoxesAnswerAsIfClosedAndAreMarked) {
    ScriptedDialogs dialogs;
    // Closing a Yes/No box counts as No, a box with only OK gives Ok, and an input box gives no
    // text, logged as "cancel". No loop is passed here, as none of these boxes is held.
    EXPECT_EQ(dialogs.MessageBox("Send?", "T", MessageButtons::YesNo, MessageIcon::Question), DialogAnswer::No);
    EXPECT_EQ(dialogs.MessageBox("Note", "T", MessageButtons::Ok, MessageIcon::Exclamation), DialogAnswer::Ok);
    EXPECT_EQ(dialogs.InputBox("Mail?", "T", ""), std::nullopt);
    EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{"message \"T\" YesNo Question: Send? -> No (unscripted)",
                                                       "message \"T\" Ok Exclamation: Note -> Ok (unscripted)",
                                                       "input \"T\" default \"\": Mail? -> cancel (unscripted)"}));
    EXPECT_EQ(dialogs.UnscriptedCount(), 3);
}

TEST(ScriptedDialogsTest, TheQueueComesBeforeTheResponderAndAMismatchedScriptThrows) {
    ScriptedDialogs dialogs;
    std::vector<std::string> seen;
    dialogs.SetResponder([&](const DialogRequest& request) {
        seen.push_back(request.text);
        DialogReply reply;
        reply.answer = request.buttons == MessageButtons::YesNo ? DialogAnswer::Yes : DialogAnswer::Ok;
        reply.input = request.defaultText + "!";
        return reply;
    });
    dialogs.QueueAnswer(DialogAnswer::No);
    EXPECT_EQ(dialogs.MessageBox("first", "T", MessageButtons::YesNo, MessageIcon::None), DialogAnswer::No);
    EXPECT_EQ(dialogs.MessageBox("second", "T", MessageButtons::YesNo, MessageIcon::None), DialogAnswer::Yes);
    EXPECT_EQ(dialogs.InputBox("third", "T", "x"), "x!");
    // The first box took the queued No, so the responder was never asked about it and saw only the
    // other two.
    EXPECT_EQ(seen, (std::vector<std::string>{"second", "third"}));

    // Fields not set here keep their defaults, so the comparison also requires the input box to
    // leave the rest of the request untouched.
    DialogRequest expected;
    expected.kind = DialogRequest::Kind::Input;
    expected.text = "third";
    expected.title = "T";
    expected.defaultText = "x";
    EXPECT_EQ(dialogs.Requests().back(), expected);

    dialogs.QueueInput(std::nullopt);
    // The queued reply is for an input box but a message box opens. The responder is still set,
    // yet the mismatch must throw and not fall through to it.
    EXPECT_THROW(dialogs.MessageBox("fourth", "T", MessageButtons::Ok, MessageIcon::None), std::logic_error);
}

}  // namespace
}  // namespace tapwell
