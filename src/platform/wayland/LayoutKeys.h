#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace tapwell {

// The keys of a keyboard layout that the compositor gives (xkb keymap text,
// as wl_keyboard hands it over): which key, on which level, types each
// keysym, so that a backend that can only press the compositor's own keys
// (KWin's fake input) finds the key for a character. Levels 1 to 4 of the
// first group are used: level 2 is the one Shift alone reaches, level 3 the
// one the layout's third-level key (ISO_Level3_Shift, AltGr on most
// layouts) reaches, level 4 both together. Where a keysym is on several
// keys, levels 1 and 2 win over 3 and 4, and then the lowest key.
class LayoutKeys {
public:
    // Where a keysym is: its key's Linux input code, and whether Shift and
    // the third-level key are held for it.
    struct KeyPlace {
        std::uint32_t inputCode = 0;
        bool shift = false;
        bool level3 = false;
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
    // The third-level key's input code; nothing where the layout has none
    // (no keysym is then found on levels 3 and 4). Set wherever a place says level3.
    std::optional<std::uint32_t> Level3Code() const { return m_level3; }

private:
    LayoutKeys() = default;

    std::unordered_map<std::uint32_t, KeyPlace> m_places;
    std::uint32_t m_shift = 0;
    std::uint32_t m_control = 0;
    std::uint32_t m_alt = 0;
    std::optional<std::uint32_t> m_level3;
};

}  // namespace tapwell
