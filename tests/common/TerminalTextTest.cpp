// What text from outside looks like on a terminal: control characters and
// broken UTF-8 escaped, everything else as it is.
#include "common/TerminalText.h"

#include <gtest/gtest.h>

#include <string>

namespace tapwell {
namespace {

// Passes a table of texts through ShownOnTerminal and compares the whole result. Each escaped byte
// becomes \x and two lower-case hexadecimal digits, so a character of several bytes gives several
// escapes: the surrogate's three bytes become \xed\xa0\x80.
TEST(TerminalText, ControlCharactersAndBrokenUtf8AreEscapedAndTheRestShowsAsItIs) {
    struct Case {
        const char* what;
        // A std::string rather than a char pointer, so that the zero byte case can hold all 3 of
        // its bytes.
        std::string text;
        std::string shown;
    };
    // Some literals are split because a \x escape takes every hexadecimal digit that follows:
    // unsplit, \x9b would swallow the 2 of 2J.
    const Case cases[] = {
        {"plain", "/home/me/work.cfg", "/home/me/work.cfg"},
        {"a window title sequence", "a\x1b]0;owned\x07.ini", "a\\x1b]0;owned\\x07.ini"},
        {"a line break and a tab", "a\nb\tc\r", "a\\x0ab\\x09c\\x0d"},
        {"DEL", std::string("x\x7fy"), "x\\x7fy"},
        {"the 8-bit CSI as UTF-8",
         "\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},
        {"the 8-bit CSI as a lone byte",
         "\x9b"
         "2J",
         "\\x9b2J"},
        {"letters beyond ASCII", "Gr\xc3\xbc\xc3\x9f \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80",
         "Gr\xc3\xbc\xc3\x9f \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
        {"no-break space stays",
         "a\xc2\xa0"
         "b",
         "a\xc2\xa0"
         "b"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"a cut character at the end", "ab\xe6\x97", "ab\\xe6\\x97"},
        {"a zero byte", std::string("a\0b", 3), "a\\x00b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownOnTerminal(c.text), c.shown);
    }
}

}  // namespace
}  // namespace tapwell
