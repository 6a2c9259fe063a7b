/*
 * Prints boxes to the error stream and takes answers as lines from the input. Titled joins title
 * and text and has TerminalText turn the line ends of the text into LF; a question then waits in
 * ReadLine. Nothing is asked twice, so one box uses up at most one line of input.
 */
#include "platform/posix/TerminalDialogs.h"

#include <istream>
#include <ostream>

#include "engine/RunControl.h"

namespace tapwell {
namespace {

// Boxes break lines with CR LF; a terminal wants LF alone.
std::string TerminalText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR of a pair is dropped and its LF copied on the next turn; a lone CR becomes LF, so
        // "a\r\nb\rc" gives "a\nb\nc".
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
    : m_in(in), m_err(err), m_interactive(interactive) {}

std::optional<std::string> TerminalDialogs::ReadLine() {
    std::string line;
    if (!std::getline(m_in, line)) return std::nullopt;
    // getline removes only the LF; a CR left behind would make "y\r" match no accepted answer.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

DialogAnswer TerminalDialogs::MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                                         MessageIcon /*icon*/) {
    if (m_interactive && title == RunControl::kPauseTitle && text == RunControl::kPauseText) {
        m_err << kPausePrompt << std::flush;
        // What was typed is ignored, and the input's end lets the run go on as well.
        ReadLine();
        return DialogAnswer::Ok;
    }
    if (buttons == MessageButtons::Ok) {
        m_err << Titled(title, text) << std::endl;
        return DialogAnswer::Ok;
    }
    m_err << Titled(title, text) << " [y/N] " << std::flush;
    const std::optional<std::string> answer = ReadLine();
    // At the input's end the prompt's line is still open, so it is closed here.
    if (!answer) m_err << std::endl;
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
