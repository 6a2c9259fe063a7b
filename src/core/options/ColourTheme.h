#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/ColourWords.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsStore.h"

namespace tapwell {

// The pair the "Default" button stores: white text, and a background of 0,
// which means no theme at all.
inline constexpr std::string_view kDefaultFontColourText = "16777215";
inline constexpr std::string_view kDefaultBackColourText = "0";

// The pair the "Preset" button fills in: the system's window-text colour on
// a steel blue (red 71, green 115, blue 180).
inline constexpr ColourWord kPresetFontColour = kSystemWindowText;  // -2147483640
inline constexpr ColourWord kPresetBackColour = 11825991;

// The selector's current swatches show these for a key that holds no colour.
inline constexpr ColourWord kShownEmptyBackColour = 11825991;
inline constexpr ColourWord kShownEmptyFontColour = 16777215;

// The picture boxes' own colour, which the new swatches show until a pick.
inline constexpr ColourWord kSystemButtonFace = static_cast<ColourWord>(0x8000000Fu);

// The colour square is 256 x 256 drawn pixels; the grey strip beside it is
// 256 pixels high and as wide as its picture (255 twips, 17 pixels).
inline constexpr int kColourFieldSize = 256;
inline constexpr int kStripWidth = 17;

// The stored colour pair after normalisation, as ApplyColors uses it: the
// texts stay as stored unless they had to be replaced.
struct ThemeColours {
    std::string backColor;
    std::string fontColor;

    ColourWord BackValue() const;
    ColourWord FontValue() const;
    // A background of 0 means no theme: every window keeps its design colours.
    bool HasTheme() const { return BackValue() != 0; }
};

// Reads "BGColor" and "FontColor" of section "Form": a background that is
// empty, negative or no number becomes "0", a font that is empty or no number
// becomes "16777215". Negative font values (system colours) stay.
ThemeColours ReadTheme(const ProfileFile& file);
ThemeColours ReadTheme(const SettingsStore& store);
inline bool HasTheme(const ThemeColours& theme) { return theme.HasTheme(); }

// The selector's colour square at (x, y), each 0 to 255: red = y, green = 255 - x,
// blue = 255 - y, so cyan top left, blue top right, yellow bottom left, red
// bottom right.
ColourWord SquarePixel(int x, int y);
// The grey strip at height y, 0 to 255: black at the top to white at the bottom.
ColourWord StripPixel(int y);

enum class ColourField { Square, Strip };
// The colour drawn at a point of either picture; nothing outside what is drawn.
std::optional<ColourWord> ColourFieldPixel(ColourField field, int x, int y);

}  // namespace tapwell
