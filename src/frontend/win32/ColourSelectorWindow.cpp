#include "frontend/win32/ColourSelectorWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <cwchar>

#include "app/Tapwell.h"
#include "options/ColourTheme.h"

namespace tapwell {
namespace {

// Client area 6480 x 4470 twips, 15 to the pixel.
constexpr int kSelectorClientWidth = 432;
constexpr int kSelectorClientHeight = 298;
// The three lines between the groups on the right.
constexpr int kLineLeft = 296;
constexpr int kLineRight = 424;
constexpr int kLineYs[3] = {92, 156, 220};

// A colour word as a 32-bit DIB pixel (blue in the lowest byte).
DWORD DibPixel(ColourWord colour) {
    return static_cast<DWORD>(BlueOf(colour) | (GreenOf(colour) << 8) | (RedOf(colour) << 16));
}

bool Inside(const RECT& place, POINT at) { return PtInRect(&place, at) != FALSE; }

void FrameBlack(HDC dc, const RECT& place) {
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FrameRect(dc, &place, black);
}

}  // namespace

ColourSelectorWindow* ColourSelectorWindow::Create(HWND owner, Tapwell& app, std::function<void()> applyToMain) {
    auto* window = new ColourSelectorWindow(app, std::move(applyToMain));
    if (!window->PopupWindow::Create(owner, L"Color Selector", kSelectorClientWidth, kSelectorClientHeight)) {
        delete window;
        return nullptr;
    }
    HFONT font = window->Font(L"MS Sans Serif", 8.25, false);
    window->AddControl(L"BUTTON", L"Font Color", kFontOptionId, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 8, 8, 93,
                       17, font);
    // Wide enough for the whole caption in any font wine or Windows substitutes.
    window->AddControl(L"BUTTON", L"Background Color", kBackOptionId, BS_AUTORADIOBUTTON, 104, 8, 150, 17, font);
    CheckRadioButton(window->Handle(), kFontOptionId, kBackOptionId, kFontOptionId);
    const struct {
        const wchar_t* text;
        int x, y;
    } labels[] = {{L"Preview:", 300, 28},     {L"Current Colors:", 296, 96}, {L"Font:", 300, 112},
                  {L"Background:", 300, 132}, {L"New Colors:", 296, 160},    {L"Font:", 300, 176},
                  {L"Background:", 300, 196}};
    for (const auto& label : labels) {
        HWND control =
            window->AddControl(L"STATIC", label.text, -1, SS_LEFT | SS_NOPREFIX, label.x, label.y, 72, 14, font);
        // As wide as its text in the font at hand ("Current Colors:" is wider
        // than the design's 72 pixels in some), up to the window's edge.
        HDC dc = GetDC(control);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32W(dc, label.text, static_cast<int>(wcslen(label.text)), &size);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        const int width = std::min<int>(std::max<int>(72, size.cx + 1), kSelectorClientWidth - 2 - label.x);
        SetWindowPos(control, nullptr, 0, 0, width, 14, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    window->AddControl(L"BUTTON", L"Save New Colors", kSaveId, BS_PUSHBUTTON | WS_TABSTOP, 296, 228, 129, 21, font);
    window->AddControl(L"BUTTON", L"Default", kDefaultId, BS_PUSHBUTTON | WS_TABSTOP, 296, 248, 65, 21, font);
    window->AddControl(L"BUTTON", L"Preset", kPresetId, BS_PUSHBUTTON | WS_TABSTOP, 360, 248, 65, 21, font);
    window->AddControl(L"BUTTON", L"Close", kCloseId, BS_PUSHBUTTON | WS_TABSTOP, 296, 268, 129, 21, font);
    window->Reapply();
    return window;
}

ColourSelectorWindow::ColourSelectorWindow(Tapwell& app, std::function<void()> applyToMain)
    : m_app(app),
      m_applyToMain(std::move(applyToMain)),
      m_model(std::make_unique<ColourSelectorModel>(app.Settings(), app.Services().dialogs)),
      m_square(static_cast<std::size_t>(kColourFieldSize) * kColourFieldSize),
      m_strip(static_cast<std::size_t>(kStripWidth) * kColourFieldSize) {
    // The colour field, worked out once, point by point, as the formulas give it.
    for (int y = 0; y < kColourFieldSize; ++y) {
        for (int x = 0; x < kColourFieldSize; ++x) {
            m_square[static_cast<std::size_t>(y) * kColourFieldSize + x] = DibPixel(SquarePixel(x, y));
        }
        for (int x = 0; x < kStripWidth; ++x) {
            m_strip[static_cast<std::size_t>(y) * kStripWidth + x] = DibPixel(StripPixel(y));
        }
    }
}

ColourSelectorWindow::~ColourSelectorWindow() = default;

bool ColourSelectorWindow::OnCommand(int id, int code, HWND) {
    if (code != BN_CLICKED) return false;
    switch (id) {
        case kFontOptionId:
        case kBackOptionId:
            m_model->Select(id == kFontOptionId ? ColourChoice::Font : ColourChoice::Background);
            SetFocus(Handle());  // the colour square takes the keys, as the design has it
            return true;
        case kSaveId:
            m_model->SaveNewColors();
            Reapply();
            return true;
        case kDefaultId:
            if (m_model->Default()) Close();
            return true;
        case kPresetId:
            m_model->Preset();
            Reapply();
            return true;
        case kCloseId: Close(); return true;
        default: return false;
    }
}

bool ColourSelectorWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // A press of any button on a picture picks; the picture keeps the
            // pointer until the button is let go, as a picture box does.
            if (Inside(kSquare, at) || Inside(kStrip, at)) {
                m_dragField = Inside(kSquare, at) ? ColourField::Square : ColourField::Strip;
                m_dragging = true;
                SetCapture(Handle());
                Pick(m_dragField, at);
                result = 0;
                return true;
            }
            return false;
        case WM_MOUSEMOVE: {
            const int buttons = static_cast<int>(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON));
            const bool leftOnly = buttons == MK_LBUTTON;
            if (m_dragging && ColourSelectorModel::MovePicks(leftOnly ? ColourSelectorModel::kLeftButton : 0)) {
                Pick(m_dragField, at);
            }
            return false;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            if (m_dragging && (wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0) {
                m_dragging = false;
                ReleaseCapture();
            }
            return false;
        case WM_CAPTURECHANGED: m_dragging = false; return false;
        default: return false;
    }
}

void ColourSelectorWindow::Pick(ColourField field, POINT at) {
    const RECT& place = field == ColourField::Square ? kSquare : kStrip;
    if (!m_model->PickAt(field, at.x - place.left, at.y - place.top)) return;
    Preview();
}

void ColourSelectorWindow::Preview() {
    Repaint(kPreview);
    for (const RECT& swatch : kSwatches) Repaint(swatch);
    if (!m_model->Preview()) return;
    const COLORREF colour = ToColorRef(*m_model->Preview());
    if (m_model->Selected() == ColourChoice::Font) {
        PreviewTextColour(colour);
    } else {
        PreviewBackColour(colour);
    }
}

void ColourSelectorWindow::Reapply() {
    // Back to the stored pair: undoes a live preview.
    ApplyStoredTheme(m_app.Settings());
    if (m_applyToMain) m_applyToMain();
    InvalidateRect(Handle(), nullptr, TRUE);
}

void ColourSelectorWindow::Repaint(const RECT& place) { InvalidateRect(Handle(), &place, FALSE); }

void ColourSelectorWindow::DrawPicture(HDC dc, const RECT& place, const std::vector<DWORD>& pixels, int width) const {
    // The picture box's own colour where nothing is drawn, then the drawing.
    RECT box = place;
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -kColourFieldSize;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, place.left, place.top, static_cast<DWORD>(width), kColourFieldSize, 0, 0, 0, kColourFieldSize,
                      pixels.data(), &info, DIB_RGB_COLORS);
}

void ColourSelectorWindow::OnPaint(HDC dc) {
    DrawPicture(dc, kSquare, m_square, kColourFieldSize);
    DrawPicture(dc, kStrip, m_strip, kStripWidth);

    RECT preview = kPreview;
    if (m_model->Preview()) {
        HBRUSH brush = CreateSolidBrush(ToColorRef(*m_model->Preview()));
        FillRect(dc, &preview, brush);
        DeleteObject(brush);
    } else {
        FillRect(dc, &preview, GetSysColorBrush(COLOR_BTNFACE));
    }
    FrameBlack(dc, preview);

    const ColourWord swatches[4] = {m_model->CurrentFont(), m_model->CurrentBack(), m_model->NewFont(),
                                    m_model->NewBack()};
    for (int i = 0; i < 4; ++i) {
        RECT place = kSwatches[i];
        HBRUSH brush = CreateSolidBrush(ToColorRef(swatches[i]));
        FillRect(dc, &place, brush);
        DeleteObject(brush);
        FrameBlack(dc, place);
    }

    // The lines take the theme's text colour, as labels do.
    const ThemeColours theme = ReadTheme(m_app.Settings());
    HPEN pen = CreatePen(PS_SOLID, 1, theme.HasTheme() ? ToColorRef(theme.FontValue()) : RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    for (int y : kLineYs) {
        MoveToEx(dc, kLineLeft, y, nullptr);
        LineTo(dc, kLineRight, y);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

}  // namespace tapwell
