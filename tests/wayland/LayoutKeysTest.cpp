// LayoutKeys on layouts xkbcommon compiles from its rules: which key and
// level types each character, and what a layout lacks.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/wayland/LayoutKeys.h"

namespace tapwell {
namespace {

// The keymap text a compositor would hand over for `layout`.
std::string KeymapText(const char* layout) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{"evdev", "pc105", layout, "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    std::string text;
    if (keymap) {
        char* string = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        text = string;
        std::free(string);
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    return text;
}

TEST(LayoutKeysTest, EachKeysymIsFoundOnItsKeyAndLevelOrNotAtAll) {
    using Place = std::optional<LayoutKeys::KeyPlace>;
    struct Case {
        const char* layout;
        std::uint32_t keysym;
        Place place;
    };
    const Case cases[] = {
        {"us", XKB_KEY_a, LayoutKeys::KeyPlace{KEY_A, false}},
        {"us", XKB_KEY_A, LayoutKeys::KeyPlace{KEY_A, true}},
        {"us", XKB_KEY_exclam, LayoutKeys::KeyPlace{KEY_1, true}},
        {"us", XKB_KEY_space, LayoutKeys::KeyPlace{KEY_SPACE, false}},
        {"us", XKB_KEY_Return, LayoutKeys::KeyPlace{KEY_ENTER, false}},
        {"us", XKB_KEY_F6, LayoutKeys::KeyPlace{KEY_F6, false}},
        {"us", XKB_KEY_eacute, std::nullopt},
        {"us", XKB_KEY_odiaeresis, std::nullopt},
        {"de", XKB_KEY_z, LayoutKeys::KeyPlace{KEY_Y, false}},
        {"de", XKB_KEY_odiaeresis, LayoutKeys::KeyPlace{KEY_SEMICOLON, false}},
        {"de", XKB_KEY_Odiaeresis, LayoutKeys::KeyPlace{KEY_SEMICOLON, true}},
        {"de", XKB_KEY_quotedbl, LayoutKeys::KeyPlace{KEY_2, true}},
        // The third level (AltGr) and the fourth (Shift and AltGr).
        {"de", XKB_KEY_at, LayoutKeys::KeyPlace{KEY_Q, false, true}},
        {"de", XKB_KEY_mu, LayoutKeys::KeyPlace{KEY_M, false, true}},
        {"de", XKB_KEY_braceleft, LayoutKeys::KeyPlace{KEY_7, false, true}},
        {"de", XKB_KEY_questiondown, LayoutKeys::KeyPlace{KEY_MINUS, true, true}},
        // On level 1 of one key and level 3 of others: level 1.
        {"de", XKB_KEY_less, LayoutKeys::KeyPlace{KEY_102ND, false}},
        {"fr", XKB_KEY_a, LayoutKeys::KeyPlace{KEY_Q, false}},
        {"fr", XKB_KEY_1, LayoutKeys::KeyPlace{KEY_1, true}},
        {"fr", XKB_KEY_at, LayoutKeys::KeyPlace{KEY_0, false, true}},
        {"fr", XKB_KEY_numbersign, LayoutKeys::KeyPlace{KEY_3, false, true}},
        // The us layout has no third level: its AltGr is Alt.
        {"us", XKB_KEY_mu, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.keysym));
        const std::optional<LayoutKeys> keys = LayoutKeys::FromKeymapText(KeymapText(c.layout));
        ASSERT_TRUE(keys.has_value());
        EXPECT_EQ(keys->Find(c.keysym), c.place);
        EXPECT_EQ(keys->ShiftCode(), static_cast<std::uint32_t>(KEY_LEFTSHIFT));
        EXPECT_EQ(keys->ControlCode(), static_cast<std::uint32_t>(KEY_LEFTCTRL));
        EXPECT_EQ(keys->AltCode(), static_cast<std::uint32_t>(KEY_LEFTALT));
    }
}

// The third level is reached with the layout's AltGr, the right Alt key.
TEST(LayoutKeysTest, TheThirdLevelKeyIsTheLayoutsAltGr) {
    for (const char* layout : {"de", "fr"}) {
        SCOPED_TRACE(layout);
        const std::optional<LayoutKeys> keys = LayoutKeys::FromKeymapText(KeymapText(layout));
        ASSERT_TRUE(keys.has_value());
        EXPECT_EQ(keys->Level3Code(), std::optional<std::uint32_t>(KEY_RIGHTALT));
    }
}

TEST(LayoutKeysTest, TextThatIsNoKeymapGivesNothing) {
    EXPECT_FALSE(LayoutKeys::FromKeymapText("").has_value());
    EXPECT_FALSE(LayoutKeys::FromKeymapText("xkb_keymap { nonsense").has_value());
}

}  // namespace
}  // namespace tapwell
