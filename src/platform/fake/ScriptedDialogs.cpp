/*
 * Answers message and input boxes from a script instead of a user. Each opening builds a request,
 * and Answer picks the reply from the queue, then the responder, then the default for closing the
 * box, and logs the result. Only afterwards does Hold run the virtual event loop for as long as
 * the box stays open. Boxes opened by handlers during that time therefore take later answers and
 * appear later in the log.
 */
#include "platform/fake/ScriptedDialogs.h"

#include <algorithm>
#include <stdexcept>

#include "platform/fake/VirtualEventLoop.h"

namespace tapwell {

std::string ScriptedDialogs::ButtonsName(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return "Ok";
        case MessageButtons::YesNo: return "YesNo";
    }
    return "?";
}

std::string ScriptedDialogs::IconName(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None: return "None";
        case MessageIcon::Critical: return "Critical";
        case MessageIcon::Question: return "Question";
        case MessageIcon::Exclamation: return "Exclamation";
        case MessageIcon::Information: return "Information";
    }
    return "?";
}

std::string ScriptedDialogs::AnswerName(DialogAnswer answer) {
    switch (answer) {
        case DialogAnswer::Ok: return "Ok";
        case DialogAnswer::Yes: return "Yes";
        case DialogAnswer::No: return "No";
    }
    return "?";
}

DialogAnswer ScriptedDialogs::MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                                         MessageIcon icon) {
    DialogRequest request;
    request.kind = DialogRequest::Kind::Message;
    request.text = text;
    request.title = title;
    request.buttons = buttons;
    request.icon = icon;
    DialogReply closed;
    // The reply for a box nobody scripted: No where there is a choice, otherwise Ok.
    closed.answer = buttons == MessageButtons::YesNo ? DialogAnswer::No : DialogAnswer::Ok;
    DialogReply reply = Answer(request, closed);
    Hold(reply.hold);
    return reply.answer;
}

std::optional<std::string> ScriptedDialogs::InputBox(const std::string& prompt, const std::string& title,
                                                     const std::string& defaultText,
                                                     std::optional<DialogPosition> position) {
    DialogRequest request;
    request.kind = DialogRequest::Kind::Input;
    request.text = prompt;
    request.title = title;
    request.defaultText = defaultText;
    request.position = position;
    // A default DialogReply has no input, so an unscripted box is cancelled and its default text
    // is not returned.
    DialogReply reply = Answer(request, DialogReply{});
    Hold(reply.hold);
    return reply.input;
}

void ScriptedDialogs::QueueAnswer(DialogAnswer answer, Milliseconds hold) {
    DialogReply reply;
    reply.answer = answer;
    reply.hold = hold;
    m_queue.push_back({DialogRequest::Kind::Message, reply});
}

void ScriptedDialogs::QueueInput(std::optional<std::string> input, Milliseconds hold) {
    DialogReply reply;
    reply.input = std::move(input);
    reply.hold = hold;
    m_queue.push_back({DialogRequest::Kind::Input, reply});
}

// Queued answers and the responder survive. UnscriptedCount starts again from zero, since it
// counts over the requests cleared here.
void ScriptedDialogs::ClearLog() {
    m_log.clear();
    m_requests.clear();
}

int ScriptedDialogs::UnscriptedCount() const {
    return static_cast<int>(
        std::count_if(m_requests.begin(), m_requests.end(), [](const DialogRequest& r) { return !r.scripted; }));
}

DialogReply ScriptedDialogs::Answer(DialogRequest& request, const DialogReply& closed) {
    bool isMessage = request.kind == DialogRequest::Kind::Message;
    DialogReply reply;
    if (!m_queue.empty()) {
        // The check comes before the pop, so a mismatch leaves the answer in the queue and the box
        // unlogged. The wording looks swapped because isMessage describes the box that opened,
        // while the queued answer is of the other kind.
        if (m_queue.front().kind != request.kind) {
            throw std::logic_error(std::string("scripted dialogs: the next answer is for ") +
                                   (isMessage ? "an input box" : "a message box") + " but a " +
                                   (isMessage ? "message" : "input") + " box opened: " + request.text);
        }
        reply = m_queue.front().reply;
        m_queue.pop_front();
    } else if (m_responder) {
        reply = m_responder(request);
    } else {
        reply = closed;
        // Must be set before the request is logged and copied into m_requests, as both the log
        // suffix and UnscriptedCount depend on it.
        request.scripted = false;
    }

    std::string entry;
    // A YesNo box titled Quit with the text Sure?, answered No after 500 ms, gives: message "Quit"
    // YesNo Question: Sure? -> No held 500ms.
    if (isMessage) {
        entry = "message \"" + request.title + "\" " + ButtonsName(request.buttons) + " " + IconName(request.icon) +
                ": " + request.text + " -> " + AnswerName(reply.answer);
    } else {
        entry = "input \"" + request.title + "\" default \"" + request.defaultText + "\"";
        if (request.position) {
            entry += " at " + std::to_string(request.position->x) + "," + std::to_string(request.position->y);
        }
        entry += ": " + request.text + " -> " + (reply.input ? "\"" + *reply.input + "\"" : "cancel");
    }
    if (reply.hold > Milliseconds(0)) entry += " held " + std::to_string(reply.hold.count()) + "ms";
    if (!request.scripted) entry += " (unscripted)";
    m_log.push_back(std::move(entry));
    m_requests.push_back(request);
    return reply;
}

void ScriptedDialogs::Hold(Milliseconds hold) {
    // A zero hold must not reach RunFor, which would still run everything already due.
    if (m_loop && hold > Milliseconds(0)) m_loop->RunFor(hold);
}

}  // namespace tapwell
