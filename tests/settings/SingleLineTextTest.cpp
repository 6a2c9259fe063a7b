// Line breaks that reach a value are turned into what one line of the file can hold.
#include "settings/SingleLineText.h"

#include <gtest/gtest.h>

#include "engine/KeyDescription.h"

namespace tapwell {
namespace {

struct LineBreakCase {
    const char* given;
    const char* asEnter;
    const char* asSpaces;
};

TEST(SingleLineText, EachLineBreakBecomesOneEnterOrOneSpace) {
    const LineBreakCase cases[] = {
        {"plain", "plain", "plain"},
        {"line one\nline two", "line one{ENTER}line two", "line one line two"},
        {"line one\r\nline two", "line one{ENTER}line two", "line one line two"},
        {"a\rb", "a{ENTER}b", "a b"},
        {"a\n\rb", "a{ENTER}{ENTER}b", "a  b"},  // LF then CR: two breaks
        {"a\r\n\r\nb", "a{ENTER}{ENTER}b", "a  b"},
        {"\r\n", "{ENTER}", " "},
        {"12\n", "12{ENTER}", "12 "},
        {"", "", ""},
    };
    for (const LineBreakCase& c : cases) {
        EXPECT_EQ(LineBreaksAsEnter(c.given), c.asEnter) << c.given;
        EXPECT_EQ(LineBreaksAsSpaces(c.given), c.asSpaces) << c.given;
        EXPECT_FALSE(HasLineBreak(LineBreaksAsEnter(c.given)));
    }
}

// The stored form types exactly what the line breaks would have typed.
TEST(SingleLineText, TheStoredTextTypesTheSameKeys) {
    for (const char* text : {"line one\nline two", "a\r\nb\rc\n\nd", "x\r\n", "{TAB}\r\n3"}) {
        EXPECT_EQ(ParseKeyDescription(LineBreaksAsEnter(text)), ParseKeyDescription(text)) << text;
    }
}

}  // namespace
}  // namespace tapwell
