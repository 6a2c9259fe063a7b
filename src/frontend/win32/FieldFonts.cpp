#include "frontend/win32/FieldFonts.h"

#include <string>

#include "frontend/win32/GdiArt.h"
#include "platform/win32/Win32Text.h"

namespace tapwell {

FieldFonts::FieldFonts(int designPixels, bool bold) {
    for (int pixels = designPixels; pixels >= kSmallestPixels || m_fonts.empty(); --pixels) {
        m_fonts.push_back(gdi::SansFont(pixels, bold));
    }
    // Last, narrower faces of the smallest size: a long count in a narrow
    // field (the Clicks column) shows whole rather than its last digits.
    for (int width = kCondensedWidest; width >= kCondensedNarrowest; --width) {
        m_fonts.push_back(gdi::SansFont(kSmallestPixels, bold, width));
    }
}

FieldFonts::~FieldFonts() {
    for (HFONT font : m_fonts) DeleteObject(font);
}

namespace {

void KeepMargins(HWND field) {
    const LRESULT margins = SendMessageW(field, EM_GETMARGINS, 0, 0);
    if (LOWORD(margins) == FieldFonts::kMarginPixels && HIWORD(margins) == FieldFonts::kMarginPixels) return;
    SendMessageW(field, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                 MAKELPARAM(FieldFonts::kMarginPixels, FieldFonts::kMarginPixels));
    InvalidateRect(field, nullptr, TRUE);
}

}  // namespace

void FieldFonts::Fit(HWND field) const {
    const std::wstring text = WindowTextWide(field);
    const int length = static_cast<int>(text.size());

    // A new font gives an edit control margins of the font's own (wine does
    // so at every WM_SETFONT): the room would change with the font chosen,
    // a text fitted in the smaller font would be cut in the larger, and the
    // choice would swing from value to value. The fields keep a pixel.
    KeepMargins(field);
    // The formatting rectangle: the client area less the margins and what
    // the control keeps for itself. The caret needs a pixel beside the text.
    RECT format{};
    SendMessageW(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const int room = (format.right - format.left) - 1;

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
        KeepMargins(field);
    }
    // Typing past the field's edge scrolled the text before the smaller font
    // came; a new font keeps that scroll, which would hide the first digits
    // ("87" of 987). The caret goes to the start and back, which scrolls the
    // control back to its first character when the whole text fits.
    const LRESULT first = SendMessageW(field, EM_POSFROMCHAR, 0, 0);
    if (length > 0 && first != -1 && static_cast<short>(LOWORD(first)) < format.left) {
        DWORD start = 0, end = 0;
        SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        SendMessageW(field, EM_SETSEL, 0, 0);
        SendMessageW(field, EM_SCROLLCARET, 0, 0);
        SendMessageW(field, EM_SETSEL, start, end);
        SendMessageW(field, EM_SCROLLCARET, 0, 0);
    }
}

}  // namespace tapwell
