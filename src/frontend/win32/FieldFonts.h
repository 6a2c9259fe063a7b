#pragma once

#include <windows.h>

#include <vector>

namespace tapwell {

// The number fields' fonts: the design size and smaller ones, down to
// kSmallestPixels, then narrower faces of that size. A value wider than its
// field (a 4-digit position, a long interval, a long count) takes the largest
// that shows it whole, as the Linux window does.
class FieldFonts {
public:
    explicit FieldFonts(int designPixels, bool bold = false);
    ~FieldFonts();
    FieldFonts(const FieldFonts&) = delete;
    FieldFonts& operator=(const FieldFonts&) = delete;

    HFONT Design() const { return m_fonts.front(); }
    // Gives `field` (an EDIT control) the font its text fits in; sets
    // nothing when it already has it. A text that fits is shown from its
    // first character: the control scrolled it while it was wider.
    void Fit(HWND field) const;

    static constexpr int kSmallestPixels = 7;
    // The average glyph widths of the narrower faces tried after the smallest size.
    static constexpr int kCondensedWidest = 3;
    static constexpr int kCondensedNarrowest = 2;
    // The space between a field's border and its text, left and right; Fit
    // keeps it whatever font the field is given.
    static constexpr int kMarginPixels = 1;

private:
    std::vector<HFONT> m_fonts;  // largest first
};

}  // namespace tapwell
