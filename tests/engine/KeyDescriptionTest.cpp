/*
 * Checks the key notation in both directions: text parsed into strokes, and strokes written back
 * as text. Tables of text and expected strokes feed one parameterised test, and tables of text and
 * exact error message feed another. Separate tests cover the key names, the limits on counts and
 * totals, and the walk that hands strokes to a callback. The writer is mostly tested by parsing
 * its output again, so those tests lean on the parser cases before them. Small helpers build the
 * expected strokes, so that a table row reads almost like the notation itself.
 */
#include "engine/KeyDescription.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/TapwellError.h"

namespace tapwell {

// Readable failure output; internal so no other test program's printer clashes.
[[maybe_unused]] static void PrintTo(const KeyStroke& s, std::ostream* out) {
    *out << (s.shift ? "+" : "") << (s.control ? "^" : "") << (s.alt ? "%" : "");
    // std::hex stays set on the stream, so std::dec has to follow it, or later numbers in the same
    // failure message would come out in hex.
    if (s.key != NamedKey::None) {
        *out << "key#" << static_cast<int>(s.key);
    } else {
        *out << "U+" << std::hex << static_cast<std::uint32_t>(s.character) << std::dec;
    }
    // The helpers below set either a key or a character. A stroke with both would otherwise print
    // just like the right one and make a failed comparison puzzling.
    if (s.key != NamedKey::None && s.character != 0) *out << "(char " << static_cast<std::uint32_t>(s.character) << ")";
}

namespace {

// Modifiers as the notation writes them: any of "+", "^", "%".
KeyStroke Held(KeyStroke s, std::string_view mods) {
    // Flags are only ever set, so order and repeats make no difference: "+^" and "^+" give equal
    // strokes.
    for (char m : mods) {
        if (m == '+') s.shift = true;
        if (m == '^') s.control = true;
        if (m == '%') s.alt = true;
    }
    return s;
}

// A typed character has no named key and a named key has character 0. The two stay distinct even
// where they look alike: Ch('\t') is not equal to Key(NamedKey::Tab).
KeyStroke Ch(char32_t c, std::string_view mods = "") { return Held(KeyStroke{NamedKey::None, c}, mods); }
KeyStroke Key(NamedKey k, std::string_view mods = "") { return Held(KeyStroke{k, 0}, mods); }

std::vector<KeyStroke> Times(std::size_t n, KeyStroke s) { return std::vector<KeyStroke>(n, s); }

// Makes control bytes and bytes from 0x7F up readable, since some cases hold broken UTF-8: é
// becomes \xC3\xA9. A backslash is left as it is, so this is for messages only and cannot be
// reversed.
std::string Escaped(const std::string& text) {
    std::string out;
    // The bytes must be unsigned: where char is signed, 0xC3 would be negative, and %02X would
    // print it as FFFFFFC3.
    for (unsigned char c : text) {
        if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

struct ParseCase {
    std::string text;
    std::vector<KeyStroke> expected;
};

// GoogleTest prints a parameter through this operator, so a failing case is named by its text
// rather than by a dump of the object's bytes.
std::ostream& operator<<(std::ostream& out, const ParseCase& c) { return out << '"' << Escaped(c.text) << '"'; }

class ParseKeyDescriptionTest : public ::testing::TestWithParam<ParseCase> {};

// Compares whole lists, so a wrong order, a missing stroke or a modifier held too long each fail
// the case.
TEST_P(ParseKeyDescriptionTest, YieldsTheStrokes) {
    EXPECT_EQ(ParseKeyDescription(GetParam().text), GetParam().expected) << '"' << Escaped(GetParam().text) << '"';
}

// One stroke per character, not per byte: the three bytes E2 82 AC give the single stroke U+20AC.
// A capital carries no shift flag, and a tab stays a character. The last literal is split before
// "b" because a hex escape takes in as many hex digits as follow, and b is one.
INSTANTIATE_TEST_SUITE_P(PlainText, ParseKeyDescriptionTest,
                         ::testing::Values(ParseCase{"", {}}, ParseCase{"abc", {Ch('a'), Ch('b'), Ch('c')}},
                                           ParseCase{"A 1!", {Ch('A'), Ch(' '), Ch('1'), Ch('!')}},
                                           ParseCase{"\t", {Ch('\t')}}, ParseCase{"\xC3\xA9", {Ch(U'\u00E9')}},  // é
                                           ParseCase{"\xE2\x82\xAC", {Ch(U'\u20AC')}},                           // €
                                           ParseCase{"\xF0\x9F\x98\x80", {Ch(U'\U0001F600')}},  // an emoji
                                           ParseCase{"a\xE2\x82\xAC"
                                                     "b",
                                                     {Ch('a'), Ch(U'\u20AC'), Ch('b')}}));

// Carriage return and line feed together are one Enter, but only in that order: "\n\r" gives two.
// In "\r\r\n" the first \r stands alone and the rest is a pair, so two again. A modifier covers
// the whole pair: "^\r\nx" holds control for one Enter and not for x.
INSTANTIATE_TEST_SUITE_P(
    Enter, ParseKeyDescriptionTest,
    ::testing::Values(
        ParseCase{"~", {Key(NamedKey::Enter)}}, ParseCase{"a~b", {Ch('a'), Key(NamedKey::Enter), Ch('b')}},
        ParseCase{"\r\n", {Key(NamedKey::Enter)}}, ParseCase{"\r", {Key(NamedKey::Enter)}},
        ParseCase{"\n", {Key(NamedKey::Enter)}}, ParseCase{"\n\r", {Key(NamedKey::Enter), Key(NamedKey::Enter)}},
        ParseCase{"\r\r\n", {Key(NamedKey::Enter), Key(NamedKey::Enter)}},
        ParseCase{"a\r\n\r\nb", {Ch('a'), Key(NamedKey::Enter), Key(NamedKey::Enter), Ch('b')}},
        ParseCase{"+~", {Key(NamedKey::Enter, "+")}}, ParseCase{"^\r\nx", {Key(NamedKey::Enter, "^"), Ch('x')}},
        ParseCase{"{ENTER}", {Key(NamedKey::Enter)}}));

// A modifier lasts for the next key or group only, so "+ab" shifts just the a. Nested groups add
// to the outer ones: in "+(a^(b)c)d" the b has shift and control, c is back to shift alone and d
// has nothing. Something that yields no strokes still uses up its modifier, which is why the a in
// "+()a" and "+{TAB 0}a" is plain.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, ParseKeyDescriptionTest,
    ::testing::Values(ParseCase{"+a", {Ch('a', "+")}}, ParseCase{"^a", {Ch('a', "^")}}, ParseCase{"%a", {Ch('a', "%")}},
                      ParseCase{"+^a", {Ch('a', "+^")}}, ParseCase{"^+a", {Ch('a', "+^")}},
                      ParseCase{"+^%a", {Ch('a', "+^%")}}, ParseCase{"++a", {Ch('a', "+")}},
                      ParseCase{"+ab", {Ch('a', "+"), Ch('b')}}, ParseCase{"+A", {Ch('A', "+")}},
                      ParseCase{"^\xC3\xA9", {Ch(U'\u00E9', "^")}}, ParseCase{"^(ac)", {Ch('a', "^"), Ch('c', "^")}},
                      ParseCase{"^(ac)d", {Ch('a', "^"), Ch('c', "^"), Ch('d')}}, ParseCase{"(ab)", {Ch('a'), Ch('b')}},
                      ParseCase{"+(a^(b)c)d", {Ch('a', "+"), Ch('b', "+^"), Ch('c', "+"), Ch('d')}},
                      ParseCase{"%(+(^(x)))", {Ch('x', "+^%")}},
                      ParseCase{"+(^a b)", {Ch('a', "+^"), Ch(' ', "+"), Ch('b', "+")}},
                      ParseCase{"^(~)", {Key(NamedKey::Enter, "^")}}, ParseCase{"()", {}}, ParseCase{"+()", {}},
                      ParseCase{"+()a", {Ch('a')}}, ParseCase{"+{TAB 0}a", {Ch('a')}}));

// The first character after the brace is taken as it is, even a brace or a space: "{}}" types },
// and "{  3}" is a space, the separating space and the count 3. Counts are decimal, so 007 is
// seven, and 0 gives nothing. Braces make "~" a plain tilde, yet a line feed inside them is still
// Enter. In "(a{)})" the braced parenthesis does not close the group.
INSTANTIATE_TEST_SUITE_P(
    Braces, ParseKeyDescriptionTest,
    ::testing::Values(ParseCase{"{END}", {Key(NamedKey::End)}}, ParseCase{"{end}", {Key(NamedKey::End)}},
                      ParseCase{"{eNd}", {Key(NamedKey::End)}}, ParseCase{"%{F4}", {Key(NamedKey::F4, "%")}},
                      ParseCase{"+{TAB 2}", {Key(NamedKey::Tab, "+"), Key(NamedKey::Tab, "+")}},
                      ParseCase{"{TAB 0}", {}}, ParseCase{"{ENTER 3}", Times(3, Key(NamedKey::Enter))},
                      ParseCase{"{left 2}x", {Key(NamedKey::Left), Key(NamedKey::Left), Ch('x')}},
                      ParseCase{"^(a{DEL})", {Ch('a', "^"), Key(NamedKey::Delete, "^")}},
                      ParseCase{"{a 3}", Times(3, Ch('a'))}, ParseCase{"{a 007}", Times(7, Ch('a'))},
                      ParseCase{"{+}", {Ch('+')}}, ParseCase{"{^}", {Ch('^')}}, ParseCase{"{%}", {Ch('%')}},
                      ParseCase{"{~}", {Ch('~')}}, ParseCase{"{(}", {Ch('(')}}, ParseCase{"{)}", {Ch(')')}},
                      ParseCase{"{{}", {Ch('{')}}, ParseCase{"{}}", {Ch('}')}}, ParseCase{"{~ 2}", {Ch('~'), Ch('~')}},
                      ParseCase{"{} 2}", {Ch('}'), Ch('}')}}, ParseCase{"{{ 2}", {Ch('{'), Ch('{')}},
                      ParseCase{"{{}x{}}", {Ch('{'), Ch('x'), Ch('}')}}, ParseCase{"+{+}", {Ch('+', "+")}},
                      ParseCase{"{ }", {Ch(' ')}}, ParseCase{"{  3}", Times(3, Ch(' '))},
                      ParseCase{"{\xC3\xA9 2}", Times(2, Ch(U'\u00E9'))},
                      ParseCase{"{\xF0\x9F\x98\x80}", {Ch(U'\U0001F600')}}, ParseCase{"{\n}", {Key(NamedKey::Enter)}},
                      ParseCase{"(a{)})", {Ch('a'), Ch(')')}}));

struct NameCase {
    const char* name;
    NamedKey key;
};

// Read in both directions: each name must press its key, and each key must have a name. Several
// names may share a key, as BS and BKSP do with BACKSPACE. A key added to the enum inside the
// tested range needs a row here, or EveryNamedKeyHasAName fails.
constexpr NameCase kNames[] = {
    {"BACKSPACE", NamedKey::Backspace},
    {"BS", NamedKey::Backspace},
    {"BKSP", NamedKey::Backspace},
    {"BREAK", NamedKey::Break},
    {"CAPSLOCK", NamedKey::CapsLock},
    {"DELETE", NamedKey::Delete},
    {"DEL", NamedKey::Delete},
    {"DOWN", NamedKey::Down},
    {"END", NamedKey::End},
    {"ENTER", NamedKey::Enter},
    {"ESC", NamedKey::Escape},
    {"HELP", NamedKey::Help},
    {"HOME", NamedKey::Home},
    {"INSERT", NamedKey::Insert},
    {"INS", NamedKey::Insert},
    {"LEFT", NamedKey::Left},
    {"NUMLOCK", NamedKey::NumLock},
    {"PGDN", NamedKey::PageDown},
    {"PGUP", NamedKey::PageUp},
    {"PRTSC", NamedKey::PrintScreen},
    {"RIGHT", NamedKey::Right},
    {"SCROLLLOCK", NamedKey::ScrollLock},
    {"TAB", NamedKey::Tab},
    {"UP", NamedKey::Up},
    {"F1", NamedKey::F1},
    {"F2", NamedKey::F2},
    {"F3", NamedKey::F3},
    {"F4", NamedKey::F4},
    {"F5", NamedKey::F5},
    {"F6", NamedKey::F6},
    {"F7", NamedKey::F7},
    {"F8", NamedKey::F8},
    {"F9", NamedKey::F9},
    {"F10", NamedKey::F10},
    {"F11", NamedKey::F11},
    {"F12", NamedKey::F12},
    {"F13", NamedKey::F13},
    {"F14", NamedKey::F14},
    {"F15", NamedKey::F15},
    {"F16", NamedKey::F16},
    {"ADD", NamedKey::NumpadAdd},
    {"SUBTRACT", NamedKey::NumpadSubtract},
    {"MULTIPLY", NamedKey::NumpadMultiply},
    {"DIVIDE", NamedKey::NumpadDivide},
};

// Changes A to Z only, which is enough for the names above and does not depend on the locale.
std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

TEST(KeyDescriptionNames, EveryNamePressesItsKeyInAnyCaseAndWithACount) {
    for (const NameCase& c : kNames) {
        const std::string name = c.name;
        EXPECT_EQ(ParseKeyDescription("{" + name + "}"), std::vector<KeyStroke>{Key(c.key)}) << name;
        EXPECT_EQ(ParseKeyDescription("{" + Lower(name) + "}"), std::vector<KeyStroke>{Key(c.key)}) << name;
        // Modifier and count together: "^{TAB 2}" must give two strokes that both hold control,
        // not just the first.
        EXPECT_EQ(ParseKeyDescription("^{" + name + " 2}"), Times(2, Key(c.key, "^"))) << name;
    }
}

TEST(KeyDescriptionNames, EveryNamedKeyHasAName) {
    // Walks the enum by number, so it relies on Backspace being the first named key, NumpadDivide
    // the last, and the values between having no gaps. If a key is added beyond either end, move
    // the bounds here and in the round-trip test of the writer.
    for (int k = static_cast<int>(NamedKey::Backspace); k <= static_cast<int>(NamedKey::NumpadDivide); ++k) {
        bool named = false;
        for (const NameCase& c : kNames) named = named || static_cast<int>(c.key) == k;
        EXPECT_TRUE(named) << "NamedKey #" << k;
    }
}

TEST(KeyDescriptionLimits, TheLargestCountAndTotalAreAllowed) {
    // The limit itself is allowed; the error cases below show that 1000001 is refused.
    EXPECT_EQ(ParseKeyDescription("{a 1000000}"), Times(1000000, Ch('a')));

    std::string full;
    // Ten pieces of 1000000 strokes each come to exactly 10000000, the largest total. The strokes
    // are counted rather than parsed into a list, so ten million of them need not be held in
    // memory.
    for (std::uint64_t i = 0; i < kMaxKeyStrokes / kMaxKeyRepeat; ++i) full += "{TAB 1000000}";
    EXPECT_EQ(CountKeyStrokes(full), kMaxKeyStrokes);
}

// The strokes come out in runs, in order, without ever being held together.
TEST(KeyDescriptionWalk, HandsOverRunsInOrderAndStopsWhenAsked) {
    std::vector<std::pair<KeyStroke, std::size_t>> runs;
    // The callback gets a stroke and how often it repeats: {TAB 3} arrives as one call with 3,
    // while a and b arrive as two calls with 1. Returning true asks for more, and the walk returns
    // true when it has reached the end.
    EXPECT_TRUE(ForEachKeyStroke("ab{TAB 3}+c", [&](const KeyStroke& s, std::size_t n) {
        runs.emplace_back(s, n);
        return true;
    }));
    EXPECT_EQ(runs, (std::vector<std::pair<KeyStroke, std::size_t>>{
                        {Ch('a'), 1}, {Ch('b'), 1}, {Key(NamedKey::Tab), 3}, {Ch('c', "+"), 1}}));

    std::size_t calls = 0;
    // The first call returns true (1 < 2) and the second false, so the walk ends after b, with c
    // to f never handed over, and reports the early stop by returning false.
    EXPECT_FALSE(ForEachKeyStroke("abcdef", [&](const KeyStroke&, std::size_t) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2u);
}

// Each text starts with three good keys and goes wrong only after them. Zero calls therefore means
// that the whole text is checked before the first stroke is handed over, so a caller that types as
// it goes never types half of a faulty text.
TEST(KeyDescriptionWalk, AFaultAnywhereHandsOverNothing) {
    for (const std::string text : {"abc{", "abc+", "abc{a 1000001}", "abc)"}) {
        std::size_t calls = 0;
        // The callback returns true each time, so an early stop cannot be mistaken for the fault.
        EXPECT_THROW(ForEachKeyStroke(text, [&](const KeyStroke&, std::size_t) { return ++calls > 0; }),
                     KeyDescriptionError)
            << text;
        EXPECT_EQ(calls, 0u) << text;
    }
}

// --- Errors.

struct ErrorCase {
    // A std::string rather than a char pointer, because two of the encoding cases contain a null
    // character that would cut a pointer's text short.
    std::string text;
    std::string description;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) { return out << '"' << Escaped(c.text) << '"'; }

class KeyDescriptionErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(KeyDescriptionErrorTest, IsRefusedWithAClearDescription) {
    const ErrorCase& c = GetParam();
    // Caught by hand rather than with EXPECT_THROW because the contents of the error matter too. A
    // text that parses is reported together with its stroke count, and an exception of another
    // type leaves the test body and fails it.
    try {
        const std::vector<KeyStroke> strokes = ParseKeyDescription(c.text);
        ADD_FAILURE() << '"' << Escaped(c.text) << "\" parsed into " << strokes.size() << " strokes";
    } catch (const KeyDescriptionError& e) {
        EXPECT_EQ(e.Number(), 5);
        EXPECT_EQ(e.Source(), "Tapwell");
        EXPECT_EQ(e.Description(), c.description) << '"' << Escaped(c.text) << '"';
        EXPECT_STREQ(e.what(), c.description.c_str());
    }
}

// Positions start at 1 and name the brace at fault: the one left open, or the stray closing one.
// In "{{}}" the first three characters are a valid literal brace, so the fault is the fourth. "{}"
// is empty unless another closing brace follows directly, hence position 1 for "{}{}}". In "+}"
// the brace is reported, not the modifier before it.
INSTANTIATE_TEST_SUITE_P(Braces, KeyDescriptionErrorTest,
                         ::testing::Values(ErrorCase{"{", "Unbalanced braces in the keys to send at position 1"},
                                           ErrorCase{"abc{END", "Unbalanced braces in the keys to send at position 4"},
                                           ErrorCase{"}", "Unbalanced braces in the keys to send at position 1"},
                                           ErrorCase{"ab}", "Unbalanced braces in the keys to send at position 3"},
                                           ErrorCase{"{a{b}", "Unbalanced braces in the keys to send at position 1"},
                                           ErrorCase{"{{}}", "Unbalanced braces in the keys to send at position 4"},
                                           ErrorCase{"+}", "Unbalanced braces in the keys to send at position 2"},
                                           ErrorCase{"{}", "Empty braces in the keys to send at position 1"},
                                           ErrorCase{"x{}y", "Empty braces in the keys to send at position 2"},
                                           ErrorCase{"{}{}}", "Empty braces in the keys to send at position 1"}));

// An open parenthesis is reported where it stands, not at the end of the text where it is missed.
// In "((a)" the inner one has its partner, so the outer one at position 1 is blamed.
INSTANTIATE_TEST_SUITE_P(
    Parentheses, KeyDescriptionErrorTest,
    ::testing::Values(ErrorCase{"(", "Unbalanced parentheses in the keys to send at position 1"},
                      ErrorCase{"a(b", "Unbalanced parentheses in the keys to send at position 2"},
                      ErrorCase{"((a)", "Unbalanced parentheses in the keys to send at position 1"},
                      ErrorCase{")", "Unbalanced parentheses in the keys to send at position 1"},
                      ErrorCase{"(a))", "Unbalanced parentheses in the keys to send at position 4"},
                      ErrorCase{"^(a", "Unbalanced parentheses in the keys to send at position 2"}));

// A run of modifiers is reported at its first one, so "x^%" gives 2. In "+)" both the modifier and
// the parenthesis are wrong, and the modifier comes first.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, KeyDescriptionErrorTest,
    ::testing::Values(ErrorCase{"a+", "Modifier with no key after it in the keys to send at position 2"},
                      ErrorCase{"+", "Modifier with no key after it in the keys to send at position 1"},
                      ErrorCase{"x^%", "Modifier with no key after it in the keys to send at position 2"},
                      ErrorCase{"(+)", "Modifier with no key after it in the keys to send at position 2"},
                      ErrorCase{"+)", "Modifier with no key after it in the keys to send at position 1"},
                      ErrorCase{"(a%)", "Modifier with no key after it in the keys to send at position 3"}));

// Only a space separates name and count, and what follows the first space is the count, so "1 2"
// is quoted whole and a tab becomes part of the name, shown as "?". Long names are cut to 24
// characters and "...". Positions count characters, not bytes: after é the brace is at 2, though
// it is the third byte. The count of 23 nines fits no 64-bit number and must still be refused as
// too large, not wrap to a small one.
INSTANTIATE_TEST_SUITE_P(
    NamesAndCounts, KeyDescriptionErrorTest,
    ::testing::Values(ErrorCase{"{FOO}", "Unknown key name \"FOO\" in the keys to send at position 1"},
                      ErrorCase{"ab{F17}", "Unknown key name \"F17\" in the keys to send at position 3"},
                      ErrorCase{"{F0}", "Unknown key name \"F0\" in the keys to send at position 1"},
                      ErrorCase{"{ESCAPE}", "Unknown key name \"ESCAPE\" in the keys to send at position 1"},
                      ErrorCase{"{ab 2}", "Unknown key name \"ab\" in the keys to send at position 1"},
                      ErrorCase{"{TAB\t2}", "Unknown key name \"TAB?2\" in the keys to send at position 1"},
                      ErrorCase{"{abcdefghijklmnopqrstuvwxyz}",
                                "Unknown key name \"abcdefghijklmnopqrstuvwx...\" in the keys to send at position 1"},
                      ErrorCase{"\xC3\xA9{\xC3\xA9\xC3\xA9}",
                                "Unknown key name \"\xC3\xA9\xC3\xA9\" in the keys to send at position 2"},
                      ErrorCase{"{END }", "Missing repeat count in the keys to send at position 1"},
                      ErrorCase{"{END x}", "Bad repeat count \"x\" in the keys to send at position 1"},
                      ErrorCase{"{END -1}", "Bad repeat count \"-1\" in the keys to send at position 1"},
                      ErrorCase{"{END 1 2}", "Bad repeat count \"1 2\" in the keys to send at position 1"},
                      ErrorCase{"{END  2}", "Bad repeat count \" 2\" in the keys to send at position 1"},
                      ErrorCase{"{a 1000001}", "Repeat count above 1000000 in the keys to send at position 1"},
                      ErrorCase{"z{a 99999999999999999999999}",
                                "Repeat count above 1000000 in the keys to send at position 2"}));

// The fault is placed at the character where it starts: in "\xC3\xA9\x80" é is the first and the
// lone continuation byte the second. F4 90 80 80 would be U+110000, one past the last Unicode
// character. The null cases give their length because a plain literal would end at the null, and
// inside braces the null itself is reported, not the brace.
INSTANTIATE_TEST_SUITE_P(
    Encoding, KeyDescriptionErrorTest,
    ::testing::Values(ErrorCase{"\xFF", "Invalid UTF-8 in the keys to send at position 1"},
                      ErrorCase{"ab\xC3", "Invalid UTF-8 in the keys to send at position 3"},
                      ErrorCase{"\xC3(", "Invalid UTF-8 in the keys to send at position 1"},
                      ErrorCase{"\xC0\xAF", "Invalid UTF-8 in the keys to send at position 1"},      // overlong
                      ErrorCase{"\xE0\x80\xAF", "Invalid UTF-8 in the keys to send at position 1"},  // overlong
                      ErrorCase{"\xED\xA0\x80", "Invalid UTF-8 in the keys to send at position 1"},  // surrogate
                      ErrorCase{"\xF4\x90\x80\x80", "Invalid UTF-8 in the keys to send at position 1"},
                      ErrorCase{"\xC3\xA9\x80", "Invalid UTF-8 in the keys to send at position 2"},
                      ErrorCase{std::string("a\0b", 3), "Null character in the keys to send at position 2"},
                      ErrorCase{std::string("{\0}", 3), "Null character in the keys to send at position 2"}));

TEST(KeyDescriptionLimits, MoreStrokesThanTheTotalAreRefusedWhereTheyPassIt) {
    std::string full;
    for (std::uint64_t i = 0; i < kMaxKeyStrokes / kMaxKeyRepeat; ++i) full += "{a 1000000}";
    // The leading b moves each piece along by one. With ten pieces of 11 characters the last brace
    // is at 2 + 110 - 11 = 101.
    const std::string lastBraceAt = std::to_string(2 + full.size() - std::string("{a 1000000}").size());
    // In the first case the ten pieces fill the total and the extra b at 111 is too much. In the
    // second, b and nine pieces make 9000001 strokes, so the tenth piece passes the total and is
    // blamed at its opening brace.
    const std::pair<std::string, std::string> cases[] = {
        {full + "b", std::to_string(full.size() + 1)},  // one character after a full text
        {"b" + full, lastBraceAt},                      // a count that passes the total
    };
    for (const auto& [text, position] : cases) {
        try {
            ParseKeyDescription(text);
            ADD_FAILURE() << "parsed, expected a failure at " << position;
        } catch (const KeyDescriptionError& e) {
            EXPECT_EQ(e.Description(), "More than 10000000 keystrokes in the keys to send at position " + position);
        }
    }
}

TEST(KeyDescriptionLimits, AVeryLongPlainTextIsRefusedToo) {
    // One stroke over the total with no count involved, so the limit must hold for plain
    // characters too; the first one too many is reported.
    const std::string text(static_cast<std::size_t>(kMaxKeyStrokes) + 1, 'x');
    try {
        ParseKeyDescription(text);
        FAIL() << "parsed";
    } catch (const KeyDescriptionError& e) {
        EXPECT_EQ(e.Description(), "More than 10000000 keystrokes in the keys to send at position 10000001");
    }
}

TEST(KeyDescriptionLimits, DeepNestingNeedsNoDeepStack) {
    // A parser that called itself for each group would go 200000 calls deep here and could run out
    // of stack. The groups carry no modifiers of their own, so a single shifted a is left.
    const std::size_t depth = 200000;
    const std::string text = std::string(depth, '(') + "+a" + std::string(depth, ')');
    EXPECT_EQ(ParseKeyDescription(text), std::vector<KeyStroke>{Ch('a', "+")});
}

// Writing strokes back: the exact text for the cases a recording produces,
// and parse(write(k)) == k for each.
TEST(KeyDescriptionWriter, WritesTheNotationThatParsesBackToTheSameStrokes) {
    // Characters with a meaning in the notation are put in braces, one pair for each stroke: equal
    // neighbours are not joined into a count. Shift is written only where the flag is set, so a
    // shifted a is "+a" and a capital just "A". Enter is written as {ENTER}, not "~", and a tab
    // character stays a raw tab, unlike the Tab key.
    const std::vector<std::pair<std::vector<KeyStroke>, std::string>> cases = {
        {{Ch('H'), Ch('i'), Ch('!'), Key(NamedKey::Enter), Ch('a', "^")}, "Hi!{ENTER}^a"},
        {{Ch('+'), Ch('^'), Ch('%'), Ch('~'), Ch('('), Ch(')'), Ch('{'), Ch('}')}, "{+}{^}{%}{~}{(}{)}{{}{}}"},
        {{Ch('}'), Ch('}'), Ch('{'), Ch('{')}, "{}}{}}{{}{{}"},
        {{Ch('+', "+"), Ch('{', "^%"), Ch('}', "+^%")}, "+{+}^%{{}+^%{}}"},
        {{Ch('a', "+"), Ch('A'), Ch('A', "^"), Ch('1', "%"), Ch('!', "+^")}, "+aA^A%1+^!"},
        {{Ch(U'é'), Ch(U'€'), Ch(U'中'), Ch(U'😀'), Ch(U'É', "%")}, "é€中😀%É"},
        {{Key(NamedKey::Enter), Key(NamedKey::Tab), Key(NamedKey::Tab, "+"), Key(NamedKey::Backspace)},
         "{ENTER}{TAB}+{TAB}{BACKSPACE}"},
        {{Key(NamedKey::Left), Key(NamedKey::Right), Key(NamedKey::Up), Key(NamedKey::Down, "+^")},
         "{LEFT}{RIGHT}{UP}+^{DOWN}"},
        {{Key(NamedKey::F5), Key(NamedKey::F4, "%"), Key(NamedKey::F16), Key(NamedKey::Escape)}, "{F5}%{F4}{F16}{ESC}"},
        {{Ch(' '), Ch(' ', "^"), Ch('\t'), Ch('['), Ch(']'), Ch('"'), Ch('\\')}, " ^ \t[]\"\\"},
        {{}, ""},
    };
    for (const auto& [strokes, text] : cases) {
        EXPECT_EQ(WriteKeyDescription(strokes), text);
        EXPECT_EQ(ParseKeyDescription(WriteKeyDescription(strokes)), strokes) << Escaped(text);
    }
}

TEST(KeyDescriptionWriter, EveryNamedKeyWithEveryModifierRoundTrips) {
    for (auto k = static_cast<int>(NamedKey::Backspace); k <= static_cast<int>(NamedKey::NumpadDivide); ++k) {
        for (const char* mods : {"", "+", "^", "%", "+^%"}) {
            // The x at the end shows that the modifiers end with the named key; if they were
            // carried on, x would come back with them.
            const std::vector<KeyStroke> strokes{Key(static_cast<NamedKey>(k), mods), Ch('x')};
            const std::string text = WriteKeyDescription(strokes);
            // Without modifiers the text begins with the brace of the key name, and with them it
            // begins with a modifier sign.
            EXPECT_EQ(text.front() == '{', std::string_view(mods).empty()) << text;
            EXPECT_EQ(ParseKeyDescription(text), strokes) << text;
        }
    }
}

TEST(KeyDescriptionWriter, EveryPrintableAsciiCharacterRoundTrips) {
    // The 95 characters from space to "~" go into one text, first plain and then with the three
    // modifiers, so a missing pair of braces would also disturb the characters next to it.
    std::vector<KeyStroke> strokes;
    for (char32_t c = 0x20; c < 0x7F; ++c) strokes.push_back(Ch(c));
    for (char32_t c = 0x20; c < 0x7F; ++c) strokes.push_back(Ch(c, "+^%"));
    EXPECT_EQ(ParseKeyDescription(WriteKeyDescription(strokes)), strokes);
}

TEST(KeyDescriptionWriter, ParsedTextsWriteBackToTheirStrokes) {
    // The written text may differ from the one parsed, so only strokes are compared: the first
    // text comes back as "aaa+a+b+^c". The second gives three Enters, for "~", the pair and the
    // last line feed. "()+()" gives no strokes and so an empty text.
    for (const std::string text : {"{a 3}+(ab)^(+(c))", "~\r\n\n", "%{F4}{BS 2}{del}", "{+ 2}{} 1}{{ 2}", "()+()"}) {
        const std::vector<KeyStroke> strokes = ParseKeyDescription(text);
        EXPECT_EQ(ParseKeyDescription(WriteKeyDescription(strokes)), strokes) << Escaped(text);
    }
}

// Null, a surrogate and a value above U+10FFFF have no valid text. Their modifiers are dropped
// with them, since a "+" left behind would apply to the next key or be refused at the end. Line
// ends do not come back as they were: the characters \n and \r are written as {ENTER}, which
// parses to the Enter key.
TEST(KeyDescriptionWriter, StrokesNoTextHoldsWriteNothingAndLineEndsWriteEnter) {
    EXPECT_EQ(WriteKeyStroke(Ch(0)), "");
    EXPECT_EQ(WriteKeyStroke(Ch(0xD800, "+")), "");
    EXPECT_EQ(WriteKeyStroke(Ch(0x110000)), "");
    EXPECT_EQ(WriteKeyStroke(Ch('\n')), "{ENTER}");
    EXPECT_EQ(WriteKeyStroke(Ch('\r', "+")), "+{ENTER}");
}

}  // namespace
}  // namespace tapwell
