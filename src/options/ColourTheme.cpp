/*
 * Turns the colour texts of the settings into colour words and computes the pixels of the two
 * colour fields. ReadTheme replaces unusable texts with defaults, while BackValue and FontValue
 * parse their text at each call and have fallbacks of their own.
 */
#include "options/ColourTheme.h"

#include "common/NumberText.h"
#include "common/TapwellError.h"
#include "settings/SettingsKeys.h"

namespace tapwell {

std::optional<ColourWord> StoredColour(std::string_view text) {
    if (!IsNumeric(text)) return std::nullopt;
    try {
        // A numeric text can still fail to convert; the caller then gets nothing, as for text that
        // is no number.
        return ToInt32(text);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

ColourWord ThemeColours::BackValue() const { return StoredColour(backColor).value_or(0); }

ColourWord ThemeColours::FontValue() const { return StoredColour(fontColor).value_or(kWhite); }

ThemeColours ReadTheme(const ProfileFile& file) {
    ThemeColours theme{file.Read(keys::kColourSection, keys::kBackColourKey),
                       file.Read(keys::kColourSection, keys::kFontColourKey)};
    std::optional<ColourWord> back = StoredColour(theme.backColor);
    // A negative number is refused for the background only; the font colour keeps one.
    if (!back || *back < 0) theme.backColor = std::string(kDefaultBackColourText);
    if (!StoredColour(theme.fontColor)) theme.fontColor = std::string(kDefaultFontColourText);
    return theme;
}

ThemeColours ReadTheme(const SettingsStore& store) { return ReadTheme(store.Snapshot()); }

// Corner (0, 0) gives Rgb(0, 255, 255) and (255, 255) gives Rgb(255, 0, 0); coordinates outside 0
// to 255 would push a part out of range.
ColourWord SquarePixel(int x, int y) { return Rgb(y, 255 - x, 255 - y); }

ColourWord StripPixel(int y) { return Rgb(y, y, y); }

std::optional<ColourWord> ColourFieldPixel(ColourField field, int x, int y) {
    const int width = field == ColourField::Square ? kColourFieldSize : kStripWidth;
    if (x < 0 || x >= width || y < 0 || y >= kColourFieldSize) return std::nullopt;
    return field == ColourField::Square ? SquarePixel(x, y) : StripPixel(y);
}

}  // namespace tapwell
