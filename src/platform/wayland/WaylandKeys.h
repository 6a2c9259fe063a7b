#pragma once

#include <cstdint>
#include <vector>

#include "engine/KeyStroke.h"

namespace tapwell {

// wl_pointer's button and wl_keyboard's key states, and the keymap format
// of xkb's text (wl_keyboard.keymap, zwp_virtual_keyboard_v1.keymap).
inline constexpr std::uint32_t kWaylandReleased = 0;
inline constexpr std::uint32_t kWaylandPressed = 1;
inline constexpr std::uint32_t kKeymapXkbV1 = 1;

// What the Wayland backends share about the devices they make and the keys they type.

// The first events of a virtual device that a compositor has only just made
// are lost on a seat without other devices (sway, KWin and mutter alike):
// called once the compositor has the device (after a round trip), this
// gives it the time it needs.
void WarmUpNewDevices();

// The xkb keysym of each stroke (xkb's numbers are X's), 0 for a stroke no
// keysym types (a control character).
std::vector<std::uint32_t> KeysymsOf(const std::vector<KeyStroke>& strokes);

// A millisecond clock for the time stamps of input events.
std::uint32_t EventTime();

}  // namespace tapwell
