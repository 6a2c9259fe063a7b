/*
 * Shows message and input boxes as text on a stream and reads the answers line by line. ReadLine
 * takes its line from a stream or from a descriptor, depending on which constructor ran; the
 * descriptor path keeps surplus bytes in m_pending and gives up when the interrupt descriptor
 * becomes readable. When no line comes, a question counts as No and a pause ends.
 */
#include "platform/posix/TerminalDialogs.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <istream>
#include <ostream>
#include <utility>

#include "engine/RunControl.h"

namespace tapwell {
namespace {

// Boxes break lines with CR LF; a terminal wants LF alone.
std::string TerminalText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR of a pair is dropped and its LF kept, while a lone CR becomes LF: "a\r\nb\rc"
        // gives "a\nb\nc".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i] == '\r' ? '\n' : text[i];
    }
    return out;
}

std::string Titled(const std::string& title, const std::string& text) {
    return (title.empty() ? std::string() : title + ": ") + TerminalText(text);
}

}  // namespace

TerminalDialogs::TerminalDialogs(std::istream& in, std::ostream& err, bool interactive)
    : m_in(&in), m_err(err), m_interactive(interactive) {}

TerminalDialogs::TerminalDialogs(int in, int interrupt, std::ostream& err, bool interactive)
    : m_inFd(in), m_interruptFd(interrupt), m_err(err), m_interactive(interactive) {}

std::optional<std::string> TerminalDialogs::ReadLine() {
    std::string line;
    if (m_in) {
        if (!std::getline(*m_in, line)) return std::nullopt;
    } else {
        std::optional<std::string> read = ReadLineFromFd();
        if (!read) return std::nullopt;
        line = std::move(*read);
    }
    // Input with CR LF line ends would otherwise leave "y\r", which matches no Yes answer.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::optional<std::string> TerminalDialogs::ReadLineFromFd() {
    for (;;) {
        // Buffered lines go first, because poll knows nothing of bytes already read: if "y\nn\n"
        // arrives in one read, this call returns "y" and the next returns "n" without waiting.
        if (const std::size_t end = m_pending.find('\n'); end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        if (m_inputEnded) {
            if (m_pending.empty()) return std::nullopt;
            // A last line without LF still counts. The exchange empties the buffer, so the next
            // call reports the end.
            return std::exchange(m_pending, std::string());
        }
        pollfd watched[2] = {{m_inFd, POLLIN, 0}, {m_interruptFd, POLLIN, 0}};
        if (::poll(watched, m_interruptFd >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        // The program is asked to end: nobody is to wait for an answer. The
        // byte stays for the event loop, which ends the program.
        if (m_interruptFd >= 0 && (watched[1].revents & POLLIN) != 0) return std::nullopt;
        // Any event leads to the read, not just POLLIN: a hang-up may come alone, and the read
        // then finds the end.
        if (watched[0].revents == 0) continue;
        char bytes[256];
        const ssize_t got = ::read(m_inFd, bytes, sizeof bytes);
        if (got > 0) {
            m_pending.append(bytes, static_cast<std::size_t>(got));
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            // Not returned at once: the next round first hands out what is still in m_pending.
            // EINTR and EAGAIN just lead back to poll.
            m_inputEnded = true;
        }
    }
}

DialogAnswer TerminalDialogs::MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                                         MessageIcon /*icon*/) {
    // The pause box is known by its exact title and text. Without a terminal it is handled like
    // any other box below.
    if (m_interactive && title == RunControl::kPauseTitle && text == RunControl::kPauseText) {
        m_err << kPausePrompt << std::flush;
        // Ended without Enter (a signal, the input's end): the line is ended here.
        if (!ReadLine()) m_err << std::endl;
        return DialogAnswer::Ok;
    }
    if (buttons == MessageButtons::Ok) {
        m_err << Titled(title, text) << std::endl;
        return DialogAnswer::Ok;
    }
    m_err << Titled(title, text) << " [y/N] " << std::flush;
    const std::optional<std::string> answer = ReadLine();
    if (!answer) m_err << std::endl;
    // The match is exact, so "yEs", "y " and an empty line all mean No.
    return answer && (*answer == "y" || *answer == "Y" || *answer == "yes" || *answer == "Yes" || *answer == "YES")
               ? DialogAnswer::Yes
               : DialogAnswer::No;
}

std::optional<std::string> TerminalDialogs::InputBox(const std::string& prompt, const std::string& title,
                                                     const std::string& /*defaultText*/,
                                                     std::optional<DialogPosition> /*position*/) {
    m_err << Titled(title, prompt) << " (cancel: there are no input boxes here)" << std::endl;
    return std::nullopt;
}

}  // namespace tapwell
