#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tapwell {

// The keyboard map of Tapwell's virtual keyboard on Wayland, written by
// Tapwell itself as xkb keymap text: Shift, Control and Alt, then one key
// per symbol a text needs (a letter shares its key with its other case, on
// the Shift level), so that every character types exactly whatever the
// user's own layout. Keysyms are xkb's (the same numbers as X's).
class VirtualKeymap {
public:
    // Key codes as xkb counts them; the Linux input code of a key is 8 less.
    static constexpr std::uint32_t kFirstCode = 9;
    static constexpr std::uint32_t kLastCode = 255;  // what X clients of the seat (XWayland) can take

    // Where a symbol is: its key's Linux input code and whether Shift reaches it.
    struct KeyPlace {
        std::uint32_t inputCode = 0;
        bool shift = false;
        bool operator==(const KeyPlace&) const = default;
    };

    VirtualKeymap();

    // The key that types `keysym`; nothing when the map lacks it.
    std::optional<KeyPlace> Find(std::uint32_t keysym) const;
    // Gives every symbol of `keysyms` a key, keeping the keys already given.
    // False, with the map unchanged, when they do not all fit.
    bool Add(const std::vector<std::uint32_t>& keysyms);
    // Back to the modifiers alone.
    void Clear();
    // Keys given so far, the modifiers' among them.
    std::size_t KeyCount() const { return m_keys.size(); }
    // How many symbols' keys fit beside the modifiers.
    static constexpr std::size_t kSymbolKeys = kLastCode - kFirstCode + 1 - 3;

    std::uint32_t ShiftCode() const { return InputCode(0); }
    std::uint32_t ControlCode() const { return InputCode(1); }
    std::uint32_t AltCode() const { return InputCode(2); }
    // The modifier masks, in the order the text declares them.
    static constexpr std::uint32_t kShiftMask = 1U << 0;
    static constexpr std::uint32_t kControlMask = 1U << 2;
    static constexpr std::uint32_t kAltMask = 1U << 3;

    // The whole keymap as xkb v1 text, for wl_keyboard's keymap format 1.
    std::string Text() const;

private:
    // One key: its unshifted symbol and, for a letter with two cases, the shifted one.
    struct Key {
        std::uint32_t base = 0;
        std::uint32_t shifted = 0;  // 0: one level
    };

    static std::uint32_t InputCode(std::size_t index) { return kFirstCode + static_cast<std::uint32_t>(index) - 8; }
    // The key a symbol goes on: both cases of a letter on one.
    static Key KeyFor(std::uint32_t keysym);

    std::vector<Key> m_keys;
    std::unordered_map<std::uint32_t, KeyPlace> m_places;
};

}  // namespace tapwell
