#include "common/TextEncoding.h"

#include <gtest/gtest.h>

namespace tapwell {
namespace {

TEST(TextEncoding, ValidatesUtf8Strictly) {
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
    EXPECT_FALSE(IsValidUtf8("caf\xE9"));               // Windows-1252 e-acute
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));              // overlong "/"
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));          // surrogate
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));      // above U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));              // cut short
}

TEST(TextEncoding, DecodesWindows1252) {
    EXPECT_EQ(Cp1252ToUtf8("na\xEFve \x80 \x93q\x94"), "na\xC3\xAFve \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D");
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xC2\x81");  // undefined byte keeps its value
}

TEST(TextEncoding, PicksUtf8OrWindows1252PerFile) {
    EXPECT_EQ(DecodeFileText("\xEF\xBB\xBFk=caf\xC3\xA9"), "k=caf\xC3\xA9");
    EXPECT_EQ(DecodeFileText("k=caf\xE9"), "k=caf\xC3\xA9");
}

TEST(TextEncoding, FoldsAsciiOnly) {
    EXPECT_EQ(FoldAscii("FoRm#1"), "form#1");
    EXPECT_TRUE(EqualsIgnoringAsciiCase("BGColor", "bgcolor"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC3\x89", "\xC3\xA9"));  // not folded beyond ASCII
}

}  // namespace
}  // namespace tapwell
