#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/EventLoop.h"
#include "support/Dialogs.h"

namespace tapwell {

class VirtualEventLoop;

// One box that the program opened.
struct DialogRequest {
    enum class Kind { Message, Input };
    Kind kind = Kind::Message;
    std::string text;  // the message, or the input box's prompt
    std::string title;
    MessageButtons buttons = MessageButtons::Ok;  // message boxes only
    MessageIcon icon = MessageIcon::None;         // message boxes only
    std::string defaultText;                      // input boxes only
    std::optional<DialogPosition> position;       // input boxes only
    bool scripted = true;

    bool operator==(const DialogRequest&) const = default;
};

// How the scripted user answers a box, and how long it stays open first.
struct DialogReply {
    DialogAnswer answer = DialogAnswer::Ok;  // for a message box
    std::optional<std::string> input;        // for an input box; nothing = Cancel
    Milliseconds hold{0};
};

// Dialogs answered from a script. Every box is logged when it opens, with the
// answer it gets, one string each:
//   message "TITLE" BUTTONS ICON: TEXT -> ANSWER
//   input "TITLE" default "TEXT"[ at X,Y]: PROMPT -> "TYPED"     (or -> cancel)
// where BUTTONS is Ok or YesNo, ICON None, Critical, Question, Exclamation or
// Information, ANSWER Ok, Yes or No. A box held open adds " held Nms"; a box
// that nothing scripted adds " (unscripted)" and gets Ok, No or Cancel (the
// answer of closing it).
//
// Answers come from the queue first, then from the responder. A queued answer
// of the wrong kind (input for a message box or the other way round) throws
// std::logic_error, because the test's script and the program disagree.
//
// A box held open runs the event loop for the hold, as a real modal box keeps
// the program's timers ticking; without a loop the hold is skipped.
class ScriptedDialogs : public Dialogs {
public:
    using Responder = std::function<DialogReply(const DialogRequest&)>;

    explicit ScriptedDialogs(VirtualEventLoop* loop = nullptr) : m_loop(loop) {}

    DialogAnswer MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                            MessageIcon icon) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText,
                                        std::optional<DialogPosition> position = std::nullopt) override;

    void QueueAnswer(DialogAnswer answer, Milliseconds hold = Milliseconds(0));
    void QueueInput(std::optional<std::string> input, Milliseconds hold = Milliseconds(0));
    void SetResponder(Responder responder) { m_responder = std::move(responder); }

    const std::vector<std::string>& Log() const { return m_log; }
    const std::vector<DialogRequest>& Requests() const { return m_requests; }
    void ClearLog();
    int UnscriptedCount() const;

    static std::string ButtonsName(MessageButtons buttons);
    static std::string IconName(MessageIcon icon);
    static std::string AnswerName(DialogAnswer answer);

private:
    struct Queued {
        DialogRequest::Kind kind;
        DialogReply reply;
    };

    // Finds the reply (marking the request unscripted when there is none) and logs the box.
    DialogReply Answer(DialogRequest& request, const DialogReply& closed);
    void Hold(Milliseconds hold);

    VirtualEventLoop* m_loop;
    std::deque<Queued> m_queue;
    Responder m_responder;
    std::vector<std::string> m_log;
    std::vector<DialogRequest> m_requests;
};

}  // namespace tapwell
