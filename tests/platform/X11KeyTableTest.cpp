/*
 * Checks the translations between X keysyms, Windows virtual-key codes, named keys, characters and
 * typed strokes. The tests open no display: each passes constants to a lookup function and
 * compares the whole result. Where a test walks a table or a range, SCOPED_TRACE puts the current
 * keysym, character or key number into the failure message. The last test joins both directions,
 * feeding the keysym made for a key or character back into StrokeForKeysym and expecting the same
 * key or character.
 */
#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

#undef None  // X.h's None would turn NamedKey::None into NamedKey::0L

#include "platform/x11/X11KeyTable.h"

namespace tapwell {
namespace {

using Vks = std::vector<std::uint8_t>;

// A letter has one code whichever case the keysym has: XK_a gives 0x41 and XK_Z gives 0x5A. A
// modifier gives two codes, the common one first and then the one for its side, so Shift_L is
// 0x10, 0xA0. The vectors are compared element by element, so that order is part of the contract.
TEST(X11KeyTableTest, KeysTheProgramPollsHaveTheirWindowsCodes) {
    const std::pair<KeySym, Vks> cases[] = {
        {XK_Escape, {0x1B}},
        {XK_F1, {0x70}},
        {XK_F6, {0x75}},
        {XK_F12, {0x7B}},
        {XK_0, {0x30}},
        {XK_9, {0x39}},
        {XK_a, {0x41}},
        {XK_Z, {0x5A}},
        {XK_Return, {0x0D}},
        {XK_KP_Enter, {0x0D}},
        {XK_Tab, {0x09}},
        {XK_space, {0x20}},
        {XK_Shift_L, {0x10, 0xA0}},
        {XK_Shift_R, {0x10, 0xA1}},
        {XK_Control_L, {0x11, 0xA2}},
        {XK_Control_R, {0x11, 0xA3}},
        {XK_Alt_L, {0x12, 0xA4}},
        {XK_Alt_R, {0x12, 0xA5}},
    };
    for (const auto& [keysym, vks] : cases) {
        SCOPED_TRACE(keysym);
        EXPECT_EQ(VirtualKeysForKeysym(keysym, false), vks);
    }
}

// An empty vector is the answer for a keysym without a code. Keypad digits belong here and do not
// borrow the codes of the top row, although keypad Enter shares 0x0D with Return.
TEST(X11KeyTableTest, KeypadDigitsAndUnknownKeysHaveNoCode) {
    for (KeySym keysym : {KeySym{XK_KP_1}, KeySym{XK_KP_0}, KeySym{XK_eacute}, KeySym{XK_Super_L}, KeySym{XK_exclam},
                          KeySym{0x1000436}, KeySym{NoSymbol}}) {
        SCOPED_TRACE(keysym);
        EXPECT_TRUE(VirtualKeysForKeysym(keysym, false).empty());
    }
}

TEST(X11KeyTableTest, OnTheShiftedLevelOnlyDigitsCount) {
    // AZERTY keyboards carry the digits shifted; their unshifted symbols are not keys we know.
    EXPECT_EQ(VirtualKeysForKeysym(XK_1, true), Vks{0x31});
    // The flag alone makes the difference: with false, letters and Escape do have codes, as the
    // first test shows.
    EXPECT_TRUE(VirtualKeysForKeysym(XK_A, true).empty());
    EXPECT_TRUE(VirtualKeysForKeysym(XK_exclam, true).empty());
    EXPECT_TRUE(VirtualKeysForKeysym(XK_Escape, true).empty());
}

TEST(X11KeyTableTest, EveryNamedKeyHasAKeysym) {
    EXPECT_EQ(KeysymForNamedKey(NamedKey::None), static_cast<KeySym>(NoSymbol));
    // The loop steps through the enum's numeric values, so it covers exactly the names from
    // Backspace to NumpadDivide. A name declared after NumpadDivide would go unchecked until this
    // bound moves.
    for (int k = static_cast<int>(NamedKey::Backspace); k <= static_cast<int>(NamedKey::NumpadDivide); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NE(KeysymForNamedKey(static_cast<NamedKey>(k)), static_cast<KeySym>(NoSymbol));
    }
    EXPECT_EQ(KeysymForNamedKey(NamedKey::End), static_cast<KeySym>(XK_End));
    EXPECT_EQ(KeysymForNamedKey(NamedKey::Enter), static_cast<KeySym>(XK_Return));
    EXPECT_EQ(KeysymForNamedKey(NamedKey::F1), static_cast<KeySym>(XK_F1));
    EXPECT_EQ(KeysymForNamedKey(NamedKey::F16), static_cast<KeySym>(XK_F16));
    EXPECT_EQ(KeysymForNamedKey(NamedKey::NumpadDivide), static_cast<KeySym>(XK_KP_Divide));
}

// A printable Latin-1 character is its own keysym, so é is 0xE9. Above that the keysym is
// 0x1000000 plus the code point: U+20AC becomes 0x10020AC, not the older XK_EuroSign, and U+1F600
// becomes 0x101F600.
TEST(X11KeyTableTest, CharactersMapToLatin1OrUnicodeKeysyms) {
    const std::pair<char32_t, KeySym> cases[] = {
        {U'a', XK_a},       {U'~', XK_asciitilde},      {U' ', XK_space},
        {U'é', XK_eacute},  {U'\u00ff', XK_ydiaeresis}, {U'€', 0x10020AC},
        {U'ж', 0x1000436},  {U'\U0001F600', 0x101F600}, {U'\t', XK_Tab},
        {U'\n', XK_Return}, {U'\r', XK_Return},         {U'\b', XK_BackSpace},
    };
    for (const auto& [character, keysym] : cases) {
        SCOPED_TRACE(static_cast<unsigned long>(character));
        EXPECT_EQ(KeysymForCharacter(character), keysym);
    }
    // Control characters without a key, a lone surrogate and the first value past U+10FFFF must
    // all be refused.
    for (char32_t bad : {char32_t{0}, char32_t{0x01}, char32_t{0x85}, char32_t{0xD800}, char32_t{0x110000}}) {
        SCOPED_TRACE(static_cast<unsigned long>(bad));
        EXPECT_EQ(KeysymForCharacter(bad), static_cast<KeySym>(NoSymbol));
    }
}

// What the user typed, read back from the keysyms the server reports.
TEST(X11KeyTableTest, KeysymsOfTypedKeysBecomeTheirStrokes) {
    struct Case {
        KeySym keysym;
        bool shift, control, alt;
        KeyStroke expected;
    };
    // With a character, Shift is dropped from the stroke while Control and Alt stay; with a named
    // key Shift is kept, as in the Left_Tab row. Several keysyms may end in one stroke: both Enter
    // keys give Enter, and XK_EuroSign gives the € that is sent as 0x10020AC.
    const Case cases[] = {
        {XK_a, false, false, false, {NamedKey::None, U'a'}},
        {XK_H, true, false, false, {NamedKey::None, U'H'}},  // Shift is in the character
        {XK_exclam, true, false, false, {NamedKey::None, U'!'}},
        {XK_a, false, true, false, {NamedKey::None, U'a', false, true, false}},
        {XK_A, true, true, true, {NamedKey::None, U'A', false, true, true}},
        {XK_plus, true, false, false, {NamedKey::None, U'+'}},
        {XK_Return, false, false, false, {NamedKey::Enter, 0}},
        {XK_KP_Enter, false, true, false, {NamedKey::Enter, 0, false, true, false}},
        {XK_ISO_Left_Tab, true, false, false, {NamedKey::Tab, 0, true, false, false}},
        {XK_F5, false, false, true, {NamedKey::F5, 0, false, false, true}},
        {XK_F16, false, false, false, {NamedKey::F16, 0}},
        {XK_Escape, false, false, false, {NamedKey::Escape, 0}},
        {XK_KP_Left, false, false, false, {NamedKey::Left, 0}},
        {XK_KP_7, false, false, false, {NamedKey::None, U'7'}},
        {XK_eacute, false, false, false, {NamedKey::None, U'é'}},
        {XK_EuroSign, false, false, false, {NamedKey::None, U'€'}},
        {0x1004E2D, false, false, false, {NamedKey::None, U'中'}},
        {XK_space, true, false, false, {NamedKey::None, U' '}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        const std::optional<KeyStroke> stroke = StrokeForKeysym(c.keysym, c.shift, c.control, c.alt);
        // Must be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(stroke.has_value());
        EXPECT_EQ(*stroke, c.expected);
    }
}

TEST(X11KeyTableTest, ModifierAndLockKeysAloneTypeNothing) {
    for (KeySym keysym : std::initializer_list<KeySym>{
             XK_Shift_L, XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Super_L,
             XK_ISO_Level3_Shift, XK_Mode_switch, XK_Caps_Lock, XK_Num_Lock, XK_Scroll_Lock, XK_dead_acute,
             static_cast<KeySym>(0x0100D800), static_cast<KeySym>(NoSymbol)}) {
        SCOPED_TRACE(keysym);
        // All three modifiers are passed as held, so a held modifier cannot turn one of these
        // keysyms into a stroke.
        EXPECT_FALSE(StrokeForKeysym(keysym, true, true, true).has_value());
    }
}

TEST(X11KeyTableTest, NamedKeysAndCharactersReadBackAsTyped) {
    for (int k = static_cast<int>(NamedKey::Backspace); k <= static_cast<int>(NamedKey::NumpadDivide); ++k) {
        const auto key = static_cast<NamedKey>(k);
        // Lock keys have keysyms but type nothing, so they have no stroke to read back.
        if (key == NamedKey::CapsLock || key == NamedKey::NumLock || key == NamedKey::ScrollLock) continue;
        SCOPED_TRACE(k);
        // Shift goes in as held to prove that it comes back with the named key.
        EXPECT_EQ(StrokeForKeysym(KeysymForNamedKey(key), true, false, false), (KeyStroke{key, 0, true}));
    }
    for (char32_t c : {U'a', U'Z', U'~', U'{', U'é', U'ÿ', U'€', U'ж', U'\U0001F600'}) {
        SCOPED_TRACE(static_cast<unsigned long>(c));
        EXPECT_EQ(StrokeForKeysym(KeysymForCharacter(c), false, false, false), (KeyStroke{NamedKey::None, c}));
    }
}

}  // namespace
}  // namespace tapwell
