#include "frontend/win32/AboutWindow.h"

#include <commctrl.h>

#include <algorithm>

#include "app/Tapwell.h"
#include "common/ColourWords.h"
#include "common/Version.h"
#include "platform/win32/Win32Text.h"
#include "app/MenuModel.h"

namespace tapwell {
namespace {

// Laid out in pixels at 96 dots per inch (15 twips each).
constexpr int kAboutClientWidth = 325;
constexpr int kAboutClientHeight = 214;
constexpr double kLinkPoints = 9.75;

const wchar_t* const kCredits =
    L"Tapwell waits, moves the pointer, clicks and types for you, from one "
    L"single-click job or from a table of steps.\r\n"
    L"\r\n"
    L"The manual opens from Help in the About menu (right mouse button on the "
    L"main window).\r\n"
    L"\r\n"
    L"Made with the Windows API. Clicks and keys go through SendInput, and the "
    L"global keys are read with GetAsyncKeyState.\r\n"
    L"\r\n"
    L"Thanks to everyone who sent an error log: each one made a later build better.";

SIZE TextSize(HWND control, HFONT font, const std::wstring& text) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

}  // namespace

AboutWindow* AboutWindow::Create(HWND owner, Tapwell& app) {
    auto* box = new AboutWindow(app);
    if (!box->PopupWindow::Create(owner, L"About", kAboutClientWidth, kAboutClientHeight)) {
        delete box;
        return nullptr;
    }
    const MakerSettings maker = MakeHelp(app).Maker();
    box->AddLabel(kTitleId, AppCaption(), 13.5, 8, 4);
    box->AddLabel(kBuildId, "Build " + std::to_string(kVersionRevision), 8.25, 260, 32);
    box->AddLabel(102, "E-Mail:", kLinkPoints, 8, 36, 49, 16);
    HWND mail = box->AddLabel(kMailId, maker.supportMail, kLinkPoints, 76, 36, 151, 16);
    box->AddLabel(103, "Website:", kLinkPoints, 8, 56, 62, 16);
    HWND webSite = box->AddLabel(kWebSiteId, maker.webSite, kLinkPoints, 76, 56, 157, 16);

    HWND tips =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, box->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    // Blue links read as links on the design's grey; a theme's background may
    // be blue itself, so there the links take the theme's text colour, which
    // the user chose to read on it, and stay underlined.
    box->m_alwaysUnderlined = ReadTheme(app.Settings()).HasTheme();
    for (auto [link, tip] : {std::pair{mail, L"Email me"}, std::pair{webSite, L"Launch my website"}}) {
        box->FitLink(link);
        if (box->m_alwaysUnderlined) {
            box->Underline(link, true);
        } else {
            box->KeepColours(link, ToColorRef(kBlue));
        }
        TOOLINFOW info{};
        info.cbSize = sizeof info;
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        info.hwnd = box->Handle();
        info.uId = reinterpret_cast<UINT_PTR>(link);
        info.lpszText = const_cast<wchar_t*>(tip);
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }

    box->AddControl(L"EDIT", kCredits, kCreditsId,
                    ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 4, 80, 317, 97);
    box->AddControl(L"BUTTON", L"Updates", kUpdatesId, BS_PUSHBUTTON | WS_TABSTOP, 88, 180, 81, 29);
    box->AddControl(L"BUTTON", L"OK", kOkId, BS_DEFPUSHBUTTON | WS_TABSTOP, 248, 180, 73, 29);
    box->ApplyStoredTheme(app.Settings());
    return box;
}

HWND AboutWindow::AddLabel(int id, const std::string& text, double points, int x, int y, int width, int height) {
    const bool link = id == kMailId || id == kWebSiteId;
    HFONT font = Font(L"MS Sans Serif", points, true);
    if (link) {
        m_linkFont = font;
        m_linkFontUnderlined = Font(L"MS Sans Serif", points, true, true);
    }
    const std::wstring wide = Utf8ToWide(text);
    HWND label = AddControl(L"STATIC", wide, id, SS_LEFT | SS_NOPREFIX | (link ? SS_NOTIFY : 0), x, y,
                            std::max(width, 1), std::max(height, 1), font);
    if (width == 0) {  // sized to its text
        const SIZE size = TextSize(label, font, wide);
        SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return label;
}

void AboutWindow::FitLink(HWND link) {
    // An address longer than its place may take the free room to its right,
    // up to the next label on its line ("Build 99") or the box's edge; what
    // still does not fit gets a smaller font rather than being cut off.
    RECT place{};
    GetWindowRect(link, &place);
    MapWindowPoints(HWND_DESKTOP, Handle(), reinterpret_cast<POINT*>(&place), 2);
    int right = kAboutClientWidth - 4;
    for (HWND other = GetWindow(Handle(), GW_CHILD); other != nullptr; other = GetWindow(other, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(other, &r);
        MapWindowPoints(HWND_DESKTOP, Handle(), reinterpret_cast<POINT*>(&r), 2);
        if (other != link && r.left > place.left && r.top < place.bottom && r.bottom > place.top) {
            right = std::min<int>(right, r.left - 4);
        }
    }
    const int room = std::max<int>(place.right - place.left, right - place.left);
    const std::wstring text = WindowTextWide(link);
    double points = kLinkPoints;
    HFONT font = m_linkFont;
    HFONT underlined = m_linkFontUnderlined;
    while (TextSize(link, font, text).cx > room && points > 7.0) {
        points -= 0.25;
        font = Font(L"MS Sans Serif", points, true);
        underlined = Font(L"MS Sans Serif", points, true, true);
    }
    SetPropW(link, L"TapwellFont", font);
    SetPropW(link, L"TapwellFontUnderlined", underlined);
    SendMessageW(link, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const int width = std::max<int>(place.right - place.left, std::min<int>(TextSize(link, font, text).cx, room));
    SetWindowPos(link, nullptr, 0, 0, width, place.bottom - place.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void AboutWindow::Underline(HWND link, bool on) {
    on = on || m_alwaysUnderlined;
    bool& state = m_underlined[GetDlgCtrlID(link) == kMailId ? 0 : 1];
    if (state == on) return;
    state = on;
    auto* font = static_cast<HFONT>(GetPropW(link, on ? L"TapwellFontUnderlined" : L"TapwellFont"));
    SendMessageW(link, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

bool AboutWindow::Underlined(int linkId) const { return m_underlined[linkId == kMailId ? 0 : 1]; }

bool AboutWindow::OnCommand(int id, int code, HWND) {
    switch (id) {
        case kOkId:
        case IDCANCEL:  // Escape: a multi-line text box would close the box on it anyway
            OkPressed();
            return true;
        case kUpdatesId: UpdatesPressed(); return true;
        case kWebSiteId:
            if (code != STN_CLICKED) return false;
            WebSiteClicked();
            return true;
        case kMailId:
            if (code != STN_CLICKED) return false;
            MailClicked();
            return true;
        default: return false;
    }
}

bool AboutWindow::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message == WM_SETCURSOR) {
        // The pointer over a link: a hand, and the link underlined.
        auto* over = reinterpret_cast<HWND>(wParam);
        const int id = GetDlgCtrlID(over);
        if (over != Handle() && (id == kMailId || id == kWebSiteId)) {
            Underline(over, true);
            SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));  // the hand
            result = TRUE;
            return true;
        }
    }
    if (message == WM_MOUSEMOVE) {
        // A move that reaches the background removes the underlines.
        Underline(Item(kMailId), false);
        Underline(Item(kWebSiteId), false);
    }
    return false;
}

void AboutWindow::OkPressed() { Close(); }

void AboutWindow::UpdatesPressed() { MakeHelp(m_app).AboutUpdates(); }

void AboutWindow::WebSiteClicked() {
    MakeHelp(m_app).OpenWebSiteLink(WideToUtf8(WindowTextWide(Item(kWebSiteId))));
    Close();
}

void AboutWindow::MailClicked() {
    MakeHelp(m_app).OpenMailLink(WideToUtf8(WindowTextWide(Item(kMailId))));
    Close();
}

}  // namespace tapwell
