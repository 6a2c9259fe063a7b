#include "platform/wayland/LayoutKeys.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace tapwell {

namespace {

// xkb counts key codes from 8 past the Linux input codes.
constexpr std::uint32_t kXkbCodeOffset = 8;

struct ContextFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapFree {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

}  // namespace

std::optional<LayoutKeys> LayoutKeys::FromKeymapText(const std::string& text) {
    std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES));
    if (!context) return std::nullopt;
    std::unique_ptr<xkb_keymap, KeymapFree> keymap(xkb_keymap_new_from_string(
        context.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return std::nullopt;

    const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
    const xkb_mod_mask_t shiftMask = shiftIndex == XKB_MOD_INVALID ? 0 : (1U << shiftIndex);
    LayoutKeys keys;
    keys.m_shift = KEY_LEFTSHIFT;
    keys.m_control = KEY_LEFTCTRL;
    keys.m_alt = KEY_LEFTALT;
    bool haveShift = false, haveControl = false, haveAlt = false;
    const xkb_keycode_t first = xkb_keymap_min_keycode(keymap.get());
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap.get());
    for (xkb_keycode_t code = first; code <= last && code >= kXkbCodeOffset; ++code) {
        const std::uint32_t inputCode = code - kXkbCodeOffset;
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap.get(), code, 0);
        for (xkb_level_index_t level = 0; level < levels && level < 2; ++level) {
            // The level must be reached by no modifier (level 1) or by Shift alone (level 2).
            xkb_mod_mask_t masks[8] = {};
            const std::size_t maskCount = xkb_keymap_key_get_mods_for_level(keymap.get(), code, 0, level, masks, 8);
            bool plain = false, shifted = false;
            for (std::size_t i = 0; i < maskCount; ++i) {
                plain = plain || masks[i] == 0;
                shifted = shifted || masks[i] == shiftMask;
            }
            const bool shift = !plain;
            if (shift && (!shifted || shiftMask == 0)) continue;
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), code, 0, level, &syms);
            if (count != 1) continue;  // a key of several symbols at once types no one character
            const std::uint32_t keysym = syms[0];
            keys.m_places.try_emplace(keysym, KeyPlace{inputCode, shift});
            if (shift) continue;
            if (keysym == XKB_KEY_Shift_L && !haveShift) keys.m_shift = inputCode, haveShift = true;
            if (keysym == XKB_KEY_Control_L && !haveControl) keys.m_control = inputCode, haveControl = true;
            if (keysym == XKB_KEY_Alt_L && !haveAlt) keys.m_alt = inputCode, haveAlt = true;
        }
    }
    return keys;
}

std::optional<LayoutKeys::KeyPlace> LayoutKeys::Find(std::uint32_t keysym) const {
    if (auto it = m_places.find(keysym); it != m_places.end()) return it->second;
    return std::nullopt;
}

}  // namespace tapwell
