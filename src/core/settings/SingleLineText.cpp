/*
 * Swaps every line break in a text for a given string in a single pass, one replacement per break.
 */
#include "settings/SingleLineText.h"

namespace tapwell {
namespace {

std::string ReplaceLineBreaks(std::string_view text, std::string_view with) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out.append(with);
            // Steps over the second half of a "\r\n" pair: "a\r\nb" gives "a{ENTER}b", not two
            // Enters.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::string LineBreaksAsEnter(std::string_view text) { return ReplaceLineBreaks(text, "{ENTER}"); }

std::string LineBreaksAsSpaces(std::string_view text) { return ReplaceLineBreaks(text, " "); }

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace tapwell
