/*
 * Builds an xkb keymap in memory and writes it out as text. A key's index in m_keys decides its
 * code: KeyFor picks the symbols that share a key, Add appends the key and records each symbol's
 * place in m_places, and Find reads that place back. Text derives the same codes from the same
 * order, so text written before an Add that gave new keys lacks them.
 */
#include "platform/wayland/VirtualKeymap.h"

#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <unordered_set>

namespace tapwell {

namespace {

// The order matters: ShiftCode, ControlCode and AltCode return the codes of indexes 0, 1 and 2,
// and Text pairs each entry with the name at the same index.
constexpr std::uint32_t kModifierKeysyms[] = {XKB_KEY_Shift_L, XKB_KEY_Control_L, XKB_KEY_Alt_L};
// The real modifiers they set, by the names xkb gives them.
constexpr const char* kModifierNames[] = {"Shift", "Control", "Mod1"};

std::string KeysymName(std::uint32_t keysym) {
    char name[64] = {};
    if (xkb_keysym_get_name(keysym, name, sizeof name) <= 0) {
        std::snprintf(name, sizeof name, "0x%08x", keysym);
    }
    return name;
}

}  // namespace

VirtualKeymap::VirtualKeymap() { Clear(); }

void VirtualKeymap::Clear() {
    m_keys.clear();
    m_places.clear();
    for (const std::uint32_t keysym : kModifierKeysyms) {
        // The size is read before the push, so it is the new key's index: Shift gets input code 9
        // + 0 - 8 = 1.
        m_places[keysym] = {InputCode(m_keys.size()), false};
        m_keys.push_back({keysym, 0});
    }
}

VirtualKeymap::Key VirtualKeymap::KeyFor(std::uint32_t keysym) {
    const std::uint32_t lower = xkb_keysym_to_lower(keysym);
    const std::uint32_t upper = xkb_keysym_to_upper(keysym);
    // Only a true pair shares a key: each case must lead back to the other.
    if (lower != upper && xkb_keysym_to_upper(lower) == upper && xkb_keysym_to_lower(upper) == lower &&
        (keysym == lower || keysym == upper)) {
        // The lower case is the base whichever case was asked for: both "a" and "A" give {a, A}.
        return {lower, upper};
    }
    return {keysym, 0};
}

std::optional<VirtualKeymap::KeyPlace> VirtualKeymap::Find(std::uint32_t keysym) const {
    if (auto it = m_places.find(keysym); it != m_places.end()) return it->second;
    return std::nullopt;
}

bool VirtualKeymap::Add(const std::vector<std::uint32_t>& keysyms) {
    std::vector<Key> added;
    std::unordered_set<std::uint32_t> seen;
    for (const std::uint32_t keysym : keysyms) {
        // Zero is skipped because a shifted symbol of 0 marks a one-level key. `seen` catches
        // repeats within this call, so "a" followed by "A" adds one key.
        if (keysym == 0 || m_places.count(keysym) || seen.count(keysym)) continue;
        const Key key = KeyFor(keysym);
        seen.insert(key.base);
        if (key.shifted) seen.insert(key.shifted);
        added.push_back(key);
    }
    // Checked before anything is stored, so a refusal changes nothing. Codes 9 to 255 make 247
    // keys, 3 of them modifiers.
    if (m_keys.size() + added.size() > kLastCode - kFirstCode + 1) return false;
    for (const Key& key : added) {
        // With only the modifiers present, "a" gets index 3: input code 4 here, <K12> in Text.
        const std::uint32_t code = InputCode(m_keys.size());
        m_places[key.base] = {code, false};
        if (key.shifted) m_places[key.shifted] = {code, true};
        m_keys.push_back(key);
    }
    return true;
}

std::string VirtualKeymap::Text() const {
    const std::uint32_t last = kFirstCode + static_cast<std::uint32_t>(m_keys.size()) - 1;
    std::string text = "xkb_keymap {\n";
    text += "xkb_keycodes \"tapwell\" {\n  minimum = 8;\n  maximum = " + std::to_string(kLastCode) + ";\n";
    for (std::uint32_t code = kFirstCode; code <= last; ++code) {
        text += "  <K" + std::to_string(code) + "> = " + std::to_string(code) + ";\n";
    }
    text += "};\n";
    // Two types: a key of one symbol, and a letter whose Shift (or Caps Lock) level is its capital.
    text +=
        "xkb_types \"tapwell\" {\n"
        "  type \"ONE_LEVEL\" { modifiers = none; level_name[Level1] = \"Any\"; };\n"
        "  type \"ALPHABETIC\" { modifiers = Shift+Lock; map[Shift] = Level2; map[Lock] = Level2;\n"
        "    level_name[Level1] = \"Base\"; level_name[Level2] = \"Caps\"; };\n"
        "};\n"
        "xkb_compat \"tapwell\" { };\n"
        "xkb_symbols \"tapwell\" {\n";
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const Key& key = m_keys[i];
        const std::string name = "<K" + std::to_string(kFirstCode + i) + ">";
        if (i < std::size(kModifierKeysyms)) {
            text += "  key " + name + " { type = \"ONE_LEVEL\", symbols[Group1] = [ " + KeysymName(key.base) +
                    " ], actions[Group1] = [ SetMods(modifiers=" + kModifierNames[i] + ") ] };\n";
            // Ties the key to its real modifier, whose bit the header's mask constants name.
            text += "  modifier_map " + std::string(kModifierNames[i]) + " { " + name + " };\n";
        } else if (key.shifted) {
            text += "  key " + name + " { type = \"ALPHABETIC\", symbols[Group1] = [ " + KeysymName(key.base) + ", " +
                    KeysymName(key.shifted) + " ] };\n";
        } else {
            text +=
                "  key " + name + " { type = \"ONE_LEVEL\", symbols[Group1] = [ " + KeysymName(key.base) + " ] };\n";
        }
    }
    text += "};\n};\n";
    return text;
}

}  // namespace tapwell
