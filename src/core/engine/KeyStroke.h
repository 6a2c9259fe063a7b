#pragma once

#include <cstdint>

namespace tapwell {

// Keys that the send-keys notation names in braces ("{END}", "{F5}", ...).
// A table reads better packed.
// clang-format off
enum class NamedKey : std::uint8_t {
    None,  // the stroke types a character
    Backspace, Break, CapsLock, Delete, Down, End, Enter, Escape, Help, Home, Insert,
    Left, NumLock, PageDown, PageUp, PrintScreen, Right, ScrollLock, Tab, Up,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16,
    NumpadAdd, NumpadSubtract, NumpadMultiply, NumpadDivide,
};
// clang-format on

// One key tap (press and release) with the modifiers held around it.
struct KeyStroke {
    NamedKey key = NamedKey::None;
    char32_t character = 0;  // the character to type when key is None
    bool shift = false;
    bool control = false;
    bool alt = false;

    bool operator==(const KeyStroke&) const = default;
};

}  // namespace tapwell
