// The keymap Tapwell writes for its virtual keyboard, compiled by xkbcommon
// as a compositor would: each symbol types from the key it was given.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <vector>

#include "platform/wayland/VirtualKeymap.h"

namespace tapwell {
namespace {

struct XkbKeymap {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                       xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, xkb_keymap_unref};

    explicit XkbKeymap(const std::string& text) {
        keymap.reset(xkb_keymap_new_from_string(context.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
    // The symbol the key gives, with Shift held or not.
    xkb_keysym_t Typed(std::uint32_t inputCode, bool shift) const {
        std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state{xkb_state_new(keymap.get()), xkb_state_unref};
        if (shift) xkb_state_update_mask(state.get(), VirtualKeymap::kShiftMask, 0, 0, 0, 0, 0);
        return xkb_state_key_get_one_sym(state.get(), inputCode + 8);
    }
};

TEST(VirtualKeymapTest, EverySymbolTypesFromItsKeyAndBothCasesShareOne) {
    // Letters of two cases, a caseless letter, symbols beyond the Basic
    // Multilingual Plane, named keys and punctuation.
    const std::vector<std::uint32_t> keysyms = {XKB_KEY_a,      XKB_KEY_A,           XKB_KEY_eacute, XKB_KEY_Eacute,
                                                0x010020AC,     0x01004E2D,          0x0101F600,     XKB_KEY_Return,
                                                XKB_KEY_F5,     XKB_KEY_5,           XKB_KEY_exclam, XKB_KEY_BackSpace,
                                                XKB_KEY_Escape, XKB_KEY_ISO_Left_Tab};
    VirtualKeymap map;
    ASSERT_TRUE(map.Add(keysyms));
    const XkbKeymap compiled(map.Text());
    ASSERT_NE(compiled.keymap, nullptr) << map.Text();
    for (const std::uint32_t keysym : keysyms) {
        SCOPED_TRACE(keysym);
        const std::optional<VirtualKeymap::KeyPlace> place = map.Find(keysym);
        ASSERT_TRUE(place);
        EXPECT_EQ(compiled.Typed(place->inputCode, place->shift), keysym);
    }
    EXPECT_EQ(map.Find(XKB_KEY_a)->inputCode, map.Find(XKB_KEY_A)->inputCode);
    EXPECT_EQ(map.Find(XKB_KEY_eacute)->inputCode, map.Find(XKB_KEY_Eacute)->inputCode);
    EXPECT_TRUE(map.Find(XKB_KEY_A)->shift);
    EXPECT_FALSE(map.Find(XKB_KEY_a)->shift);
    // The three modifiers and one key per symbol, a pair counting once.
    EXPECT_EQ(map.KeyCount(), 3 + keysyms.size() - 2);
}

TEST(VirtualKeymapTest, TheModifierKeysSetTheirModifiers) {
    VirtualKeymap map;
    const XkbKeymap compiled(map.Text());
    ASSERT_NE(compiled.keymap, nullptr) << map.Text();
    const std::pair<std::uint32_t, const char*> modifiers[] = {{map.ShiftCode(), XKB_MOD_NAME_SHIFT},
                                                               {map.ControlCode(), XKB_MOD_NAME_CTRL},
                                                               {map.AltCode(), XKB_MOD_NAME_ALT}};
    for (const auto& [code, name] : modifiers) {
        SCOPED_TRACE(name);
        std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state{xkb_state_new(compiled.keymap.get()),
                                                                     xkb_state_unref};
        xkb_state_update_key(state.get(), code + 8, XKB_KEY_DOWN);
        EXPECT_EQ(xkb_state_mod_name_is_active(state.get(), name, XKB_STATE_MODS_DEPRESSED), 1);
    }
}

// A map is full at kSymbolKeys symbols: one more is refused and changes
// nothing; a cleared map takes it.
TEST(VirtualKeymapTest, AFullMapRefusesMoreAndKeepsWhatItHas) {
    VirtualKeymap map;
    std::vector<std::uint32_t> ideographs;
    for (std::uint32_t c = 0x4E00; c < 0x4E00 + VirtualKeymap::kSymbolKeys; ++c) ideographs.push_back(0x01000000 | c);
    ASSERT_TRUE(map.Add(ideographs));
    const std::string full = map.Text();
    ASSERT_NE(XkbKeymap(full).keymap, nullptr);
    EXPECT_FALSE(map.Add({0x01009FA5}));
    EXPECT_EQ(map.Text(), full);
    EXPECT_TRUE(map.Add(ideographs));  // all there already
    map.Clear();
    EXPECT_FALSE(map.Find(ideographs[0]));
    EXPECT_TRUE(map.Add({0x01009FA5}));
    EXPECT_TRUE(map.Find(0x01009FA5));
}

}  // namespace
}  // namespace tapwell
