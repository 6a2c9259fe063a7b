#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace tapwell {

// The keys of a keyboard layout that the compositor gives (xkb keymap text,
// as wl_keyboard hands it over): which key, on which level, types each
// keysym, so that a backend that can only press the compositor's own keys
// (KWin's fake input) finds the key for a character. Levels 1 and 2 of the
// first group are used, level 2 being the one Shift alone reaches.
class LayoutKeys {
public:
    // Where a keysym is: its key's Linux input code and whether Shift is held for it.
    struct KeyPlace {
        std::uint32_t inputCode = 0;
        bool shift = false;
        bool operator==(const KeyPlace&) const = default;
    };

    // Reads a keymap; nothing when xkbcommon cannot compile it.
    static std::optional<LayoutKeys> FromKeymapText(const std::string& text);

    // The key that types `keysym`, the lowest-numbered where several do; nothing when the layout lacks it.
    std::optional<KeyPlace> Find(std::uint32_t keysym) const;
    // The modifier keys' input codes (the left ones where the layout has them).
    std::uint32_t ShiftCode() const { return m_shift; }
    std::uint32_t ControlCode() const { return m_control; }
    std::uint32_t AltCode() const { return m_alt; }

private:
    LayoutKeys() = default;

    std::unordered_map<std::uint32_t, KeyPlace> m_places;
    std::uint32_t m_shift = 0;
    std::uint32_t m_control = 0;
    std::uint32_t m_alt = 0;
};

}  // namespace tapwell
