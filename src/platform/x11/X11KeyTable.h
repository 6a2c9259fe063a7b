#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/KeyStroke.h"

namespace tapwell {

// Translations between the Windows-style key codes and characters the engine
// speaks and the X keysyms the server speaks. Pure functions, no connection.
// Keysyms are plain unsigned longs here: X.h's None macro would break NamedKey.
using KeySymValue = unsigned long;

// The virtual-key codes a key with this keysym stands for; empty for keys the
// program does not know. `shiftLevel` says the keysym is the key's shifted
// symbol: only a digit counts there (layouts such as AZERTY put digits on it).
std::vector<std::uint8_t> VirtualKeysForKeysym(KeySymValue keysym, bool shiftLevel);

// The keysym a named key presses; 0 (NoSymbol) for NamedKey::None.
KeySymValue KeysymForNamedKey(NamedKey key);

// The keysym that types this character; 0 (NoSymbol) for characters no key can
// type (control characters other than tab, line ends, backspace and escape,
// surrogates, values beyond Unicode).
KeySymValue KeysymForCharacter(char32_t character);

// The stroke that types what a key with this keysym typed, with the modifiers
// held: a character (its Shift already in it, so Shift is dropped) or a named
// key. Nothing for modifier and lock keys and for keysyms no stroke can type.
std::optional<KeyStroke> StrokeForKeysym(KeySymValue keysym, bool shift, bool control, bool alt);

}  // namespace tapwell
