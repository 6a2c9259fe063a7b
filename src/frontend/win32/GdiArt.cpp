#include "frontend/win32/GdiArt.h"

#include <algorithm>
#include <iterator>

namespace tapwell::gdi {
namespace {

COLORREF Mix(COLORREF a, COLORREF b, int num, int den) {
    auto part = [&](int shift) {
        const int x = (static_cast<int>(a) >> shift) & 0xFF, y = (static_cast<int>(b) >> shift) & 0xFF;
        return (x + (y - x) * num / den) & 0xFF;
    };
    return RGB(part(0), part(8), part(16));
}

// A picture in a disabled panel takes no input, so it is drawn faded: 40 % of
// its own colour over 60 % of the background, as a translucent picture would be.
struct Fade {
    bool on = false;
    COLORREF back = 0;
    COLORREF operator()(COLORREF c) const { return on ? Mix(c, back, 3, 5) : c; }
};

// A vertical gradient from `top` to `bottom`, one line at a time.
void VerticalGradient(HDC dc, const RECT& r, COLORREF top, COLORREF bottom, const Fade& fade) {
    const int height = std::max(1L, r.bottom - r.top);
    for (int y = 0; y < height; ++y) {
        RECT line{r.left, r.top + y, r.right, r.top + y + 1};
        FillColour(dc, line, fade(Mix(top, bottom, y, height)));
    }
}

void Bevel(HDC dc, const RECT& r, bool pressed, const Fade& fade = {}) {
    HPEN light = CreatePen(PS_SOLID, 1, fade(pressed ? RGB(60, 60, 60) : RGB(240, 240, 240)));
    HPEN dark = CreatePen(PS_SOLID, 1, fade(pressed ? RGB(240, 240, 240) : RGB(40, 40, 40)));
    HGDIOBJ old = SelectObject(dc, light);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, dark);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left - 1, r.bottom - 1);
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
}

void Plate(HDC dc, const RECT& r, COLORREF top, COLORREF bottom, bool pressed, const Fade& fade = {}) {
    VerticalGradient(dc, r, pressed ? bottom : top, pressed ? top : bottom, fade);
    Bevel(dc, r, pressed, fade);
}

void Caption(HDC dc, const RECT& r, const wchar_t* text, COLORREF colour, int pixels, bool pressed,
             const Fade& fade = {}) {
    HFONT font = SansFont(pixels, true);
    HGDIOBJ old = SelectObject(dc, font);
    RECT at = r;
    if (pressed) OffsetRect(&at, 1, 1);
    RECT shadow = at;
    OffsetRect(&shadow, 1, 1);
    CentredText(dc, shadow, text, fade(RGB(40, 40, 40)));
    CentredText(dc, at, text, fade(colour));
    SelectObject(dc, old);
    DeleteObject(font);
}

constexpr int kLampRoom = 7;

// The lit lamp of a switched-on LOOP, at the plate's right end. A LOOP that is
// off has no lamp at all: an unlit one read as a focus mark.
void Lamp(HDC dc, const RECT& r, const Fade& fade) {
    const int d = std::min(6, static_cast<int>((r.bottom - r.top) * 45 / 100));
    const int x = r.right - kLampRoom - 2 + (kLampRoom - d) / 2;
    const int y = r.top + (r.bottom - r.top - d) / 2;
    HBRUSH brush = CreateSolidBrush(fade(RGB(60, 230, 60)));
    HPEN pen = CreatePen(PS_SOLID, 1, fade(RGB(0, 80, 0)));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Ellipse(dc, x, y, x + d, y + d);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// A LOOP switch: teal, its caption centred; on, pressed in with the lamp lit.
// The yellow START plate, as large as the bar's or the Single-Click panel's.
void StartPlate(HDC dc, const RECT& r, bool pressed, int pixels, const Fade& fade) {
    Plate(dc, r, RGB(255, 240, 80), RGB(220, 170, 0), pressed, fade);
    Caption(dc, r, L"START", RGB(60, 40, 0), pixels, pressed, fade);
}

void LoopPlate(HDC dc, const RECT& r, bool on, int pixels, const Fade& fade) {
    Plate(dc, r, RGB(60, 180, 180), RGB(10, 100, 110), on, fade);
    RECT text = r;
    if (on) text.right -= kLampRoom;
    Caption(dc, text, L"LOOP", RGB(255, 255, 255), pixels, on, fade);
    if (on) Lamp(dc, r, fade);
}

}  // namespace

HFONT SansFont(int pixels, bool bold, int width) {
    return CreateFontW(-pixels, width, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Tahoma");
}

void FillColour(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void CentredText(HDC dc, const RECT& r, const std::wstring& text, COLORREF colour) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT place = r;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &place,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void TitleStrip(HDC dc, const RECT& r) {
    const int width = std::max(1L, r.right - r.left);
    for (int x = 0; x < width; ++x) {
        RECT column{r.left + x, r.top, r.left + x + 1, r.bottom};
        const COLORREF colour = x * 100 < width * 55
                                    ? Mix(RGB(10, 36, 106), RGB(58, 110, 165), x * 100, width * 55)
                                    : Mix(RGB(58, 110, 165), RGB(166, 202, 240), x * 100 - width * 55, width * 45);
        FillColour(dc, column, colour);
    }
    HFONT font = SansFont(12, true);
    HGDIOBJ old = SelectObject(dc, font);
    RECT name{r.left + 8, r.top, r.left + 110, r.bottom};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, L"Tapwell", -1, &name, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
    // The three window-button glyphs at the right: minimise, maximise (no hotspot), close.
    const int top = r.top + 6;
    for (int i = 0; i < 3; ++i) {
        const int left = r.left + 191 + i * 17;
        RECT button{left, top, left + 16, top + 14};
        Plate(dc, button, RGB(90, 110, 150), RGB(40, 50, 80), false);
        HPEN pen = CreatePen(PS_SOLID, 2, RGB(235, 240, 255));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        if (i == 0) {
            MoveToEx(dc, left + 4, top + 10, nullptr);
            LineTo(dc, left + 12, top + 10);
        } else if (i == 1) {
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, left + 4, top + 3, left + 12, top + 11);
            SelectObject(dc, oldBrush);
        } else {
            MoveToEx(dc, left + 4, top + 3, nullptr);
            LineTo(dc, left + 12, top + 11);
            MoveToEx(dc, left + 11, top + 3, nullptr);
            LineTo(dc, left + 3, top + 11);
        }
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
}

void PressedGlyph(HDC dc, const RECT& r, Glyph glyph) {
    Plate(dc, r, RGB(90, 110, 150), RGB(40, 50, 80), true);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(235, 240, 255));
    HGDIOBJ old = SelectObject(dc, pen);
    if (glyph == Glyph::Minimise) {
        MoveToEx(dc, r.left + 5, r.top + 11, nullptr);
        LineTo(dc, r.left + 13, r.top + 11);
    } else {
        MoveToEx(dc, r.left + 5, r.top + 4, nullptr);
        LineTo(dc, r.left + 13, r.top + 12);
        MoveToEx(dc, r.left + 12, r.top + 4, nullptr);
        LineTo(dc, r.left + 4, r.top + 12);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void OnTopSwitch(HDC dc, const RECT& r, bool on) {
    Plate(dc, r, on ? RGB(120, 200, 255) : RGB(70, 90, 120), on ? RGB(40, 120, 200) : RGB(30, 40, 60), on);
    Caption(dc, r, L"ON TOP", on ? RGB(255, 255, 255) : RGB(170, 180, 195), 10, on);
}

void StartButton(HDC dc, const RECT& r, bool pressed, bool enabled, COLORREF back) {
    StartPlate(dc, r, pressed, 14, Fade{!enabled, back});
}

void StopButton(HDC dc, const RECT& r, bool pressed, bool enabled, COLORREF back) {
    const Fade fade{!enabled, back};
    Plate(dc, r, RGB(240, 80, 70), RGB(160, 20, 20), pressed, fade);
    Caption(dc, r, L"STOP", RGB(255, 255, 255), 13, pressed, fade);
}

void LoopButton(HDC dc, const RECT& r, bool on, bool enabled, COLORREF back) {
    LoopPlate(dc, r, on, 11, Fade{!enabled, back});
}

void SmallStart(HDC dc, const RECT& r, bool pressed, bool enabled, COLORREF back) {
    StartPlate(dc, r, pressed, 10, Fade{!enabled, back});
}

void SmallLoop(HDC dc, const RECT& r, bool on, bool enabled, COLORREF back) {
    LoopPlate(dc, r, on, 9, Fade{!enabled, back});
}

void ClickTypeMarker(HDC dc, const RECT& r, bool enabled, COLORREF back) {
    RECT bar{r.left + 1, r.top + 2, r.right - 1, r.bottom - 2};
    FillColour(dc, bar, Fade{!enabled, back}(RGB(0, 200, 0)));
}

void PanelBorder(HDC dc, const RECT& r, const std::wstring& caption, COLORREF back, COLORREF text, bool enabled) {
    HPEN dark = CreatePen(PS_SOLID, 1, Mix(back, RGB(0, 0, 0), 1, 2));
    HPEN light = CreatePen(PS_SOLID, 1, Mix(back, RGB(255, 255, 255), 1, 3));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, light);
    Rectangle(dc, r.left + 1, r.top + 7, r.right, r.bottom);
    SelectObject(dc, dark);
    Rectangle(dc, r.left, r.top + 6, r.right - 1, r.bottom - 1);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(dark);
    DeleteObject(light);
    if (caption.empty()) return;
    HFONT font = SansFont(11);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    RECT place{r.left + 6, r.top, r.left + 10 + size.cx, r.top + 13};
    FillColour(dc, place, back);
    CentredText(dc, place, caption, enabled ? text : Mix(text, back, 1, 2));
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

}  // namespace tapwell::gdi

namespace tapwell::gdi {

HCURSOR CreateWindowCursor() {
    constexpr int kSize = 32, kTip = 6;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP colour = CreateCompatibleBitmap(screen, kSize, kSize);
    HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, nullptr);
    const POINT arrow[] = {{kTip, kTip},          {kTip, kTip + 16},     {kTip + 4, kTip + 12}, {kTip + 7, kTip + 18},
                           {kTip + 9, kTip + 17}, {kTip + 6, kTip + 11}, {kTip + 11, kTip + 11}};
    // Draws the picture's shapes: `fill` inside the arrow, `line` for its edge,
    // the motion lines and the cross-hair. The mask takes them all in black.
    auto draw = [&](HBITMAP target, COLORREF background, COLORREF fill, COLORREF line, COLORREF accent) {
        HGDIOBJ oldBitmap = SelectObject(dc, target);
        RECT all{0, 0, kSize, kSize};
        FillColour(dc, all, background);
        HPEN pen = CreatePen(PS_SOLID, 1, line);
        HBRUSH brush = CreateSolidBrush(fill);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        Polygon(dc, arrow, static_cast<int>(std::size(arrow)));
        for (int i = 0; i < 3; ++i) {
            MoveToEx(dc, kTip + 8 + i * 3, kTip + 20 - i, nullptr);
            LineTo(dc, kTip + 14 + i * 3, kTip + 26 - i);
        }
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        HPEN cross = CreatePen(PS_SOLID, 1, accent);
        SelectObject(dc, cross);
        MoveToEx(dc, kTip - 5, kTip, nullptr);
        LineTo(dc, kTip - 1, kTip);
        MoveToEx(dc, kTip, kTip - 5, nullptr);
        LineTo(dc, kTip, kTip - 1);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(cross);
        DeleteObject(brush);
        SelectObject(dc, oldBitmap);
    };
    draw(colour, RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(220, 0, 0));
    draw(mask, RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0));
    ICONINFO info{};
    info.fIcon = FALSE;
    info.xHotspot = kTip;
    info.yHotspot = kTip;
    info.hbmMask = mask;
    info.hbmColor = colour;
    HCURSOR cursor = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(mask);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW);
}

}  // namespace tapwell::gdi
