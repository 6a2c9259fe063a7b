/*
 * Turns the stored colour texts into a theme with usable values, and computes the selector's two
 * pictures from coordinates alone.
 */
#include "options/ColourTheme.h"

#include "settings/SettingsKeys.h"

namespace tapwell {

ColourWord ThemeColours::BackValue() const { return StoredColour(backColor).value_or(0); }

ColourWord ThemeColours::FontValue() const { return StoredFontColour(fontColor); }

ThemeColours ReadTheme(const ProfileFile& file) {
    ThemeColours theme{file.Read(keys::kColourSection, keys::kBackColourKey),
                       file.Read(keys::kColourSection, keys::kFontColourKey)};
    std::optional<ColourWord> back = StoredColour(theme.backColor);
    // A background of "-5" becomes "0", which HasTheme takes as no theme. The font has no such
    // sign check, so system colours survive.
    if (!back || *back < 0) theme.backColor = std::string(kDefaultBackColourText);
    if (!StoredColour(theme.fontColor)) theme.fontColor = std::string(kDefaultFontColourText);
    return theme;
}

ThemeColours ReadTheme(const SettingsStore& store) { return ReadTheme(*store.Current()); }

// At (0, 255) this gives red 255, green 255, blue 0: the yellow of the bottom left corner.
ColourWord SquarePixel(int x, int y) { return Rgb(y, 255 - x, 255 - y); }

ColourWord StripPixel(int y) { return Rgb(y, y, y); }

std::optional<ColourWord> ColourFieldPixel(ColourField field, int x, int y) {
    const int width = field == ColourField::Square ? kColourFieldSize : kStripWidth;
    if (x < 0 || x >= width || y < 0 || y >= kColourFieldSize) return std::nullopt;
    return field == ColourField::Square ? SquarePixel(x, y) : StripPixel(y);
}

}  // namespace tapwell
