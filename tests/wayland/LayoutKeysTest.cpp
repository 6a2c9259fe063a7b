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
        // On the third level (AltGr), which is not used.
        {"de", XKB_KEY_at, std::nullopt},
        {"fr", XKB_KEY_a, LayoutKeys::KeyPlace{KEY_Q, false}},
        {"fr", XKB_KEY_1, LayoutKeys::KeyPlace{KEY_1, true}},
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

TEST(LayoutKeysTest, TextThatIsNoKeymapGivesNothing) {
    EXPECT_FALSE(LayoutKeys::FromKeymapText("").has_value());
    EXPECT_FALSE(LayoutKeys::FromKeymapText("xkb_keymap { nonsense").has_value());
}

}  // namespace
}  // namespace tapwell
