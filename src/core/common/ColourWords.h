#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/NumberText.h"

namespace tapwell {

// Colours as the window system's 32-bit colour words: red in the lowest byte,
// then green, then blue. A negative value names a system-palette colour.
using ColourWord = std::int32_t;

inline constexpr ColourWord kRed = 0x0000FF;       // 255: waiting, being edited
inline constexpr ColourWord kGreen = 0x00FF00;     // 65280: acting, the chosen button
inline constexpr ColourWord kYellow = 0x00FFFF;    // 65535: typing on, held by the mouse saver
inline constexpr ColourWord kOlive = 0x008080;     // 32896: typing off
inline constexpr ColourWord kWhite = 0xFFFFFF;     // 16777215
inline constexpr ColourWord kNavy = 0x400000;      // the entry fields' background
inline constexpr ColourWord kDarkGrey = 0x404040;  // the hint line's background
inline constexpr ColourWord kBlue = 0xFF0000;      // link text
inline constexpr ColourWord kSystemWindowText = static_cast<ColourWord>(0x80000008u);

inline constexpr int RedOf(ColourWord c) { return c & 0xFF; }
inline constexpr int GreenOf(ColourWord c) { return (c >> 8) & 0xFF; }
inline constexpr int BlueOf(ColourWord c) { return (c >> 16) & 0xFF; }
inline constexpr ColourWord Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
inline constexpr bool IsSystemColour(ColourWord c) { return c < 0; }

// A stored colour as a colour word; nothing when the text is empty or not a
// 32-bit number, which counts as no colour stored.
inline std::optional<ColourWord> StoredColour(std::string_view text) { return TryToInt32(text); }
// A stored text colour: white when none is stored.
inline ColourWord StoredFontColour(std::string_view text) { return StoredColour(text).value_or(kWhite); }

}  // namespace tapwell
