/*
 * Makes a series of fonts, one pixel smaller each time, and measures an edit control's text
 * against them to give it the first that is not too wide. The fonts belong to this object, so it
 * must outlive the controls that hold one.
 */
#include "win32gui/FieldFonts.h"

#include <string>

#include "win32gui/GdiArt.h"

namespace tapwell {

FieldFonts::FieldFonts(int designPixels, bool bold) {
    // The empty test guarantees one font: a size of 12 gives 12 down to 7, a size of 5 gives just
    // the 5.
    for (int pixels = designPixels; pixels >= kSmallestPixels || m_fonts.empty(); --pixels) {
        m_fonts.push_back(gdi::SansFont(pixels, bold));
    }
}

FieldFonts::~FieldFonts() {
    for (HFONT font : m_fonts) DeleteObject(font);
}

void FieldFonts::Fit(HWND field) const {
    const int length = GetWindowTextLengthW(field);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(field, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));

    // The formatting rectangle: the client area less the margins and what
    // the control keeps for itself. The caret needs a pixel beside the text.
    RECT format{};
    SendMessageW(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const int room = (format.right - format.left) - 1;

    // If no font fits, or no device context is to be had, the smallest one stands.
    HFONT chosen = m_fonts.back();
    if (HDC dc = GetDC(field)) {
        HGDIOBJ old = nullptr;
        for (HFONT font : m_fonts) {
            HGDIOBJ previous = SelectObject(dc, font);
            if (!old) old = previous;
            SIZE size{};
            GetTextExtentPoint32W(dc, text.c_str(), length, &size);
            if (size.cx <= room) {
                chosen = font;
                break;
            }
        }
        if (old) SelectObject(dc, old);
        ReleaseDC(field, dc);
    }
    if (reinterpret_cast<HFONT>(SendMessageW(field, WM_GETFONT, 0, 0)) != chosen) {
        SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), TRUE);
    }
}

}  // namespace tapwell
