// The number fields' fonts under wine: a value that does not fit its field in
// the design font takes a smaller one and then fits; a short one keeps the design font.
#include "win32gui/FieldFonts.h"

#include <gtest/gtest.h>

#include <string>

namespace tapwell {
namespace {

class FieldFontsTest : public ::testing::Test {
protected:
    FieldFontsTest() {
        m_parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 50, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        // The X field of a step row: 25 pixels wide, as the table places it.
        m_field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 25, 19, m_parent,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(m_field, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
        SendMessageW(m_field, WM_SETFONT, reinterpret_cast<WPARAM>(m_fonts.Design()), FALSE);
    }
    ~FieldFontsTest() override { DestroyWindow(m_parent); }

    HFONT FontOfField() const { return reinterpret_cast<HFONT>(SendMessageW(m_field, WM_GETFONT, 0, 0)); }

    // The text's width in the field's font, against the room the field gives it.
    bool TextFits(const std::wstring& text) const {
        RECT format{};
        SendMessageW(m_field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        HDC dc = GetDC(m_field);
        HGDIOBJ old = SelectObject(dc, FontOfField());
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(m_field, dc);
        return size.cx < format.right - format.left;
    }

    FieldFonts m_fonts{12};
    HWND m_parent = nullptr;
    HWND m_field = nullptr;
};

TEST_F(FieldFontsTest, AFourDigitPositionShrinksToFitAndAShortValueKeepsTheDesignFont) {
    ASSERT_NE(m_field, nullptr);
    SetWindowTextW(m_field, L"1234");
    ASSERT_FALSE(TextFits(L"1234"));  // the design font is too wide for it
    m_fonts.Fit(m_field);
    EXPECT_NE(FontOfField(), m_fonts.Design());
    EXPECT_TRUE(TextFits(L"1234"));

    SetWindowTextW(m_field, L"5");
    m_fonts.Fit(m_field);
    EXPECT_EQ(FontOfField(), m_fonts.Design());
    EXPECT_TRUE(TextFits(L"5"));
}

}  // namespace
}  // namespace tapwell
