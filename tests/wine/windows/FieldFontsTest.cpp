// The number fields' fonts under wine: a value that does not fit its field in
// the design font takes a smaller one and then fits; a short one keeps the design font.
#include "frontend/win32/FieldFonts.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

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

TEST_F(FieldFontsTest, EachValueFitsTheFontItIsGivenWhateverCameBefore) {
    // Captured positions one after another: a short value after a long one
    // takes a larger font, and must still fit in it ("32(" for 320).
    for (const wchar_t* value : {L"1234", L"320", L"1517", L"88", L"987", L"1402", L"120"}) {
        SCOPED_TRACE(testing::Message() << std::string(value, value + wcslen(value)));
        SetWindowTextW(m_field, value);
        m_fonts.Fit(m_field);
        EXPECT_TRUE(TextFits(value));
    }
}

// Types `text` into an edit control key by key, as the window fits the font
// after each change.
void TypeInto(HWND field, const FieldFonts& fonts, const std::wstring& text) {
    for (wchar_t c : text) {
        SendMessageW(field, WM_CHAR, c, 1);
        fonts.Fit(field);
    }
}

// Where the field draws its first character, against its formatting rectangle's left edge.
bool FirstCharacterShown(HWND field) {
    RECT format{};
    SendMessageW(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const LRESULT first = SendMessageW(field, EM_POSFROMCHAR, 0, 0);
    return first != -1 && static_cast<short>(LOWORD(first)) >= format.left;
}

TEST(FieldFontsTyping, TypedValuesShowFromTheirFirstDigitOnceTheyFit) {
    // The step table's and the Single-Click panel's field widths.
    const struct {
        int width;
        const wchar_t* typed;
    } cases[] = {{25, L"987"}, {25, L"120"}, {25, L"1234"}, {18, L"10"}, {18, L"99"}, {18, L"100"}, {18, L"2500"}};
    FieldFonts fonts(12);
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 50, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << std::string(c.typed, c.typed + wcslen(c.typed)));
        HWND field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0, 0, c.width,
                                     19, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(field, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
        SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Design()), FALSE);
        SetFocus(field);
        TypeInto(field, fonts, c.typed);
        EXPECT_NE(reinterpret_cast<HFONT>(SendMessageW(field, WM_GETFONT, 0, 0)), fonts.Design());
        EXPECT_TRUE(FirstCharacterShown(field)) << "the first digits are scrolled out of sight";
        DWORD start = 0, end = 0;
        SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, wcslen(c.typed)) << "the caret stays after the typing";
        EXPECT_EQ(end, wcslen(c.typed));
        DestroyWindow(field);
    }
    DestroyWindow(parent);
}

TEST(FieldFontsTyping, TheLiveReadOutKeepsOneFontForValuesOfOneLength) {
    // The live X and Y: 35 pixels wide, bold. Each group has one length.
    const std::vector<std::vector<const wchar_t*>> groups = {{L"111", L"888", L"404", L"170", L"999"},
                                                             {L"1111", L"1888", L"1404", L"1599"}};
    FieldFonts fonts(12, true);
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 50, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    HWND field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 0, 0, 35, 19,
                                 parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(field, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
    SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Design()), FALSE);
    for (const auto& group : groups) {
        std::vector<HFONT> used;
        for (const wchar_t* value : group) {
            SetWindowTextW(field, value);
            fonts.Fit(field);
            used.push_back(reinterpret_cast<HFONT>(SendMessageW(field, WM_GETFONT, 0, 0)));
            EXPECT_TRUE(FirstCharacterShown(field));
        }
        for (HFONT font : used) EXPECT_EQ(font, used.front()) << "the size changes from value to value";
    }
    DestroyWindow(parent);
}

}  // namespace
}  // namespace tapwell
