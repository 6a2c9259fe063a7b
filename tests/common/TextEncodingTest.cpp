/*
 * Checks the conversions between file bytes and text: strict UTF-8 validation and decoding,
 * Windows-1252, UTF-16 with a byte order mark, and case folding limited to ASCII. File decoding
 * honours a byte order mark and otherwise takes valid UTF-8 as it is, falling back to
 * Windows-1252.
 */
#include "common/TextEncoding.h"

#include <gtest/gtest.h>

namespace tapwell {
namespace {

TEST(TextEncoding, ValidatesUtf8Strictly) {
    EXPECT_TRUE(IsValidUtf8("plain"));
    // Covers sequences of two, three and four bytes in one text.
    EXPECT_TRUE(IsValidUtf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
    EXPECT_FALSE(IsValidUtf8("caf\xE9"));           // Windows-1252 e-acute
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong "/"
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));          // cut short
}

TEST(TextEncoding, DecodesUtf8UpToTheFirstBadSequence) {
    struct Case {
        std::string_view bytes;
        bool valid;
        std::u32string decoded;
    };
    // On failure the output keeps what was decoded before the bad sequence. The case with a zero
    // byte gives its length explicitly, since a plain literal would end at the zero.
    const Case cases[] = {
        {"", true, U""},
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true, U"a\u00E9\u20AC\U0001F600"},
        {std::string_view("a\0b", 3), true, std::u32string(U"a\0b", 3)},
        {"ab\xE9z", false, U"ab"},                                   // Windows-1252 e-acute
        {"\xC3\xA9\xC0\xAF", false, U"\u00E9"},                      // overlong "/"
        {"x\xED\xA0\x80", false, U"x"},                              // surrogate
        {"\xF4\x8F\xBF\xBF\xF4\x90\x80\x80", false, U"\U0010FFFF"},  // above U+10FFFF
        {"\xE0\xA0\x80\xE2\x82", false, U"\u0800"},                  // cut short
        {"\x80", false, U""},                                        // stray continuation byte
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that decoding replaces the old content, even when the input is
        // empty or its first byte is bad.
        std::u32string out = U"left over";
        EXPECT_EQ(DecodeUtf8(c.bytes, out), c.valid) << c.bytes;
        EXPECT_EQ(out, c.decoded) << c.bytes;
        // The validator and the decoder must agree on every case.
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
    }
}

TEST(TextEncoding, DecodesWindows1252) {
    EXPECT_EQ(Cp1252ToUtf8("na\xEFve \x80 \x93q\x94"), "na\xC3\xAFve \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D");
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xC2\x81");  // undefined byte keeps its value
}

TEST(TextEncoding, PicksUtf8OrWindows1252PerFile) {
    // The UTF-8 byte order mark is removed from the text, so it cannot become part of the first
    // key.
    EXPECT_EQ(DecodeFileText("\xEF\xBB\xBFk=caf\xC3\xA9"), "k=caf\xC3\xA9");
    EXPECT_EQ(DecodeFileText("k=caf\xE9"), "k=caf\xC3\xA9");
}

TEST(TextEncoding, ReadsUtf16WithAByteOrderMarkInEitherOrder) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The s suffix keeps the zero bytes that a plain literal would cut off at. In the pair, the
    // units D83D and DE00 give 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. A lone half or an odd
    // last byte becomes U+FFFD, and the text around it is kept.
    const Case cases[] = {
        {"\xFF\xFEk\0=\0\xE9\0\r\0\n\0"s, "k=\xC3\xA9\r\n"},  // little-endian
        {"\xFE\xFF\0k\0=\0\xE9\0\r\0\n"s, "k=\xC3\xA9\r\n"},  // big-endian
        {"\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},    // a surrogate pair: U+1F600
        {"\xFF\xFE\x3D\xD8k\0"s, "\xEF\xBF\xBDk"},            // half a pair
        {"\xFF\xFEk\0="s, "k\xEF\xBF\xBD"},                   // an odd last byte
        {"\xFF\xFE"s, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeFileText(c.bytes), c.text);
}

TEST(TextEncoding, FoldsAsciiOnly) {
    EXPECT_EQ(FoldAscii("FoRm#1"), "form#1");
    EXPECT_TRUE(EqualsIgnoringAsciiCase("BGColor", "bgcolor"));
    // These are the UTF-8 bytes of a capital and a small e-acute.
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC3\x89", "\xC3\xA9"));  // not folded beyond ASCII
}

}  // namespace
}  // namespace tapwell
