#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

#undef None  // X.h's None would turn NamedKey::None into NamedKey::0L

#include "platform/x11/X11KeyTable.h"

namespace tapwell {
namespace {

using Vks = std::vector<std::uint8_t>;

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
    EXPECT_TRUE(VirtualKeysForKeysym(XK_A, true).empty());
    EXPECT_TRUE(VirtualKeysForKeysym(XK_exclam, true).empty());
    EXPECT_TRUE(VirtualKeysForKeysym(XK_Escape, true).empty());
}

TEST(X11KeyTableTest, EveryNamedKeyHasAKeysym) {
    EXPECT_EQ(KeysymForNamedKey(NamedKey::None), static_cast<KeySym>(NoSymbol));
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
    for (char32_t bad : {char32_t{0}, char32_t{0x01}, char32_t{0x85}, char32_t{0xD800}, char32_t{0x110000}}) {
        SCOPED_TRACE(static_cast<unsigned long>(bad));
        EXPECT_EQ(KeysymForCharacter(bad), static_cast<KeySym>(NoSymbol));
    }
}

}  // namespace
}  // namespace tapwell
