#include "platform/wayland/LayoutKeys.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <vector>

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
    xkb_keymap* map = keymap.get();

    LayoutKeys keys;
    keys.m_shift = KEY_LEFTSHIFT;
    keys.m_control = KEY_LEFTCTRL;
    keys.m_alt = KEY_LEFTALT;
    const xkb_keycode_t first = xkb_keymap_min_keycode(map);
    const xkb_keycode_t last = xkb_keymap_max_keycode(map);
    // The keysym a key types with no modifier, 0 for none or several.
    auto plainSym = [map](xkb_keycode_t code) -> xkb_keysym_t {
        const xkb_keysym_t* syms = nullptr;
        return xkb_keymap_key_get_syms_by_level(map, code, 0, 0, &syms) == 1 ? syms[0] : 0;
    };
    bool haveShift = false, haveControl = false, haveAlt = false;
    for (xkb_keycode_t code = first; code <= last && code >= kXkbCodeOffset; ++code) {
        const std::uint32_t inputCode = code - kXkbCodeOffset;
        const xkb_keysym_t keysym = plainSym(code);
        if (keysym == XKB_KEY_Shift_L && !haveShift) keys.m_shift = inputCode, haveShift = true;
        if (keysym == XKB_KEY_Control_L && !haveControl) keys.m_control = inputCode, haveControl = true;
        if (keysym == XKB_KEY_Alt_L && !haveAlt) keys.m_alt = inputCode, haveAlt = true;
        // The user's AltGr where it is the third-level key; else the first key that is.
        if (keysym == XKB_KEY_ISO_Level3_Shift && (!keys.m_level3 || inputCode == KEY_RIGHTALT)) {
            keys.m_level3 = inputCode;
        }
    }

    // The modifiers that Shift and the third-level key set, as the levels' masks name them.
    const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(map, XKB_MOD_NAME_SHIFT);
    const xkb_mod_mask_t shiftMask = shiftIndex == XKB_MOD_INVALID ? 0 : (1U << shiftIndex);
    xkb_mod_mask_t level3Mask = 0;
    if (keys.m_level3) {
        xkb_state* state = xkb_state_new(map);
        if (state) {
            xkb_state_update_key(state, *keys.m_level3 + kXkbCodeOffset, XKB_KEY_DOWN);
            level3Mask = xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED);
            xkb_state_unref(state);
        }
        if (level3Mask == 0 || level3Mask == shiftMask) keys.m_level3.reset();
    }
    // The ways a level can be reached, fewest modifiers first.
    struct Way {
        xkb_mod_mask_t mask;
        bool shift;
        bool level3;
    };
    std::vector<Way> ways{{0, false, false}};
    if (shiftMask != 0) ways.push_back({shiftMask, true, false});
    if (keys.m_level3) {
        ways.push_back({level3Mask, false, true});
        if (shiftMask != 0) ways.push_back({shiftMask | level3Mask, true, true});
    }

    std::unordered_map<std::uint32_t, std::size_t> rankOf;  // of each keysym placed
    for (xkb_keycode_t code = first; code <= last && code >= kXkbCodeOffset; ++code) {
        const std::uint32_t inputCode = code - kXkbCodeOffset;
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(map, code, 0);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            xkb_mod_mask_t masks[16] = {};
            const std::size_t maskCount = xkb_keymap_key_get_mods_for_level(map, code, 0, level, masks, 16);
            // The first way (the fewest modifiers) that reaches this level.
            std::optional<std::size_t> way;
            for (std::size_t w = 0; w < ways.size() && !way; ++w) {
                for (std::size_t i = 0; i < maskCount; ++i) {
                    if (masks[i] == ways[w].mask) way = w;
                }
            }
            if (!way) continue;
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(map, code, 0, level, &syms);
            if (count != 1) continue;  // a key of several symbols at once types no one character
            // Levels 1 and 2 come before 3 and 4; among those, the lowest key.
            const std::size_t rank = ways[*way].level3 ? 1 : 0;
            const auto [placed, isNew] = rankOf.try_emplace(syms[0], rank);
            if (!isNew && placed->second <= rank) continue;
            placed->second = rank;
            keys.m_places[syms[0]] = KeyPlace{inputCode, ways[*way].shift, ways[*way].level3};
        }
    }
    return keys;
}

std::optional<LayoutKeys::KeyPlace> LayoutKeys::Find(std::uint32_t keysym) const {
    if (auto it = m_places.find(keysym); it != m_places.end()) return it->second;
    return std::nullopt;
}

}  // namespace tapwell
