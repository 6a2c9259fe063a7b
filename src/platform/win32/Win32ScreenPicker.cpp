#include "platform/win32/Win32ScreenPicker.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/win32/DialogTemplate.h"
#include "platform/win32/Win32Text.h"

namespace tapwell {

namespace {

// --- Picking a rectangle over the still

// The picked rectangle can be no narrower and no lower than this.
constexpr std::int32_t kSmallestSide = 2;
// The share of the pointer's monitor the prompt may be wide, and of the
// box's monitor the confirmed picture may take before it is scaled down.
constexpr double kPromptWidthShare = 0.6;
constexpr double kPictureShare = 0.6;

constexpr COLORREF kOutsideStill = RGB(48, 48, 48);
constexpr COLORREF kBoxFill = RGB(32, 32, 32);
constexpr COLORREF kBoxEdge = RGB(200, 200, 200);
constexpr COLORREF kBoxText = RGB(255, 255, 255);
// The rectangle's outline: a light line at its edge and a dark one outside
// that, so it shows over any picture.
constexpr COLORREF kInnerLine = RGB(255, 255, 255);
constexpr COLORREF kOuterLine = RGB(0, 0, 0);

// The rectangle between the press and the pointer: from the nearer edge to
// the farther, the far one left out, so a drag by one pixel is one wide.
ScreenRect Spanned(POINT from, POINT to) {
    return {static_cast<std::int32_t>(std::min(from.x, to.x)), static_cast<std::int32_t>(std::min(from.y, to.y)),
            static_cast<std::int32_t>(std::abs(to.x - from.x)), static_cast<std::int32_t>(std::abs(to.y - from.y))};
}

RECT Inflated(RECT r, int by) {
    InflateRect(&r, by, by);
    return r;
}

bool Overlap(const RECT& a, const RECT& b) {
    RECT common{};
    return IntersectRect(&common, &a, &b) != FALSE;
}

// Fills the band `width` wide around `inside` (outside it).
void Ring(HDC dc, const RECT& inside, int width, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT outer = Inflated(inside, width);
    const RECT bands[4] = {{outer.left, outer.top, outer.right, inside.top},
                           {outer.left, inside.bottom, outer.right, outer.bottom},
                           {outer.left, inside.top, inside.left, inside.bottom},
                           {inside.right, inside.top, outer.right, inside.bottom}};
    for (const RECT& band : bands) FillRect(dc, &band, brush);
    DeleteObject(brush);
}

void InvalidateRing(HWND window, const RECT& inside, int width) {
    const RECT outer = Inflated(inside, width);
    HRGN ring = CreateRectRgnIndirect(&outer);
    HRGN hole = CreateRectRgnIndirect(&inside);
    CombineRgn(ring, ring, hole, RGN_DIFF);
    InvalidateRgn(window, ring, FALSE);
    DeleteObject(hole);
    DeleteObject(ring);
}

// A dark box with a light edge and the text in it, centred.
void TextBox(HDC dc, const RECT& box, const std::wstring& text, int padding, UINT format) {
    HBRUSH fill = CreateSolidBrush(kBoxFill);
    HBRUSH edge = CreateSolidBrush(kBoxEdge);
    FillRect(dc, &box, fill);
    FrameRect(dc, &box, edge);
    DeleteObject(edge);
    DeleteObject(fill);
    RECT inside = Inflated(box, -padding);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBoxText);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inside, format | DT_NOPREFIX);
}

// The user's message font at the window's density, a little larger.
HFONT PromptFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
        metrics.lfMessageFont = LOGFONTW{};
        metrics.lfMessageFont.lfHeight = -MulDiv(9, static_cast<int>(dpi), 72);
        metrics.lfMessageFont.lfWeight = FW_NORMAL;
        std::wcscpy(metrics.lfMessageFont.lfFaceName, L"Tahoma");
    }
    metrics.lfMessageFont.lfHeight = metrics.lfMessageFont.lfHeight * 5 / 4;
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

// One PickRegion: the window over the virtual desktop, the still in a
// memory DC, the back buffer every paint is composed in, and the drag.
class RegionPicker {
public:
    RegionPicker(const Image& still, std::wstring prompt) : m_still(still), m_prompt(std::move(prompt)) {}
    ~RegionPicker();
    RegionPicker(const RegionPicker&) = delete;
    RegionPicker& operator=(const RegionPicker&) = delete;

    std::optional<ScreenRect> Run(HWND owner);

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    bool MakeStill();
    void Rescale(UINT dpi);
    void Paint();
    void Compose(HDC dc, const RECT& area);
    void Finish(std::optional<ScreenRect> answer);

    // Screen pixels to the window's client pixels, and back.
    RECT ToClient(const ScreenRect& r) const {
        return {r.x - m_origin.x, r.y - m_origin.y, r.x - m_origin.x + r.width, r.y - m_origin.y + r.height};
    }
    POINT ToScreen(LPARAM at) const { return {GET_X_LPARAM(at) + m_origin.x, GET_Y_LPARAM(at) + m_origin.y}; }
    // The dragged rectangle as it would be picked now: within the still.
    ScreenRect Selection() const {
        return Intersection(Spanned(m_anchor, m_pointer), {0, 0, m_still.width, m_still.height});
    }
    // Where the marks of the drag (the outline and the size) and the prompt
    // go for the pointer and the drag as they are; drawn there once painted.
    void PlaceMarks();
    RECT PromptPlace() const;
    void Refresh();

    const Image& m_still;
    std::wstring m_prompt;
    HWND m_window = nullptr;
    POINT m_origin{};  // the virtual desktop's top left, in screen pixels
    SIZE m_size{};

    HDC m_stillDc = nullptr;
    HBITMAP m_stillBitmap = nullptr;
    HGDIOBJ m_stillOld = nullptr;
    HDC m_backDc = nullptr;
    HBITMAP m_backBitmap = nullptr;
    HGDIOBJ m_backOld = nullptr;
    HFONT m_font = nullptr;
    HBRUSH m_outsideBrush = nullptr;

    // Density: the outline's line width and the boxes' padding and margin.
    int m_line = 1;
    int m_padding = 8;
    int m_margin = 16;
    RECT m_monitor{};  // the pointer's monitor at the start, in client pixels
    SIZE m_promptSize{};

    bool m_dragging = false;
    POINT m_anchor{};
    POINT m_pointer{};
    // What is drawn: the selection's outline (when `m_marked`), its size
    // label and the prompt, in client pixels.
    bool m_marked = false;
    RECT m_selectionShown{};
    RECT m_labelShown{};
    std::wstring m_labelText;
    RECT m_promptShown{};

    bool m_done = false;
    std::optional<ScreenRect> m_answer;
};

RegionPicker::~RegionPicker() {
    if (m_window) DestroyWindow(m_window);
    if (m_backDc) {
        SelectObject(m_backDc, m_backOld);
        DeleteDC(m_backDc);
    }
    if (m_backBitmap) DeleteObject(m_backBitmap);
    if (m_stillDc) {
        SelectObject(m_stillDc, m_stillOld);
        DeleteDC(m_stillDc);
    }
    if (m_stillBitmap) DeleteObject(m_stillBitmap);
    if (m_font) DeleteObject(m_font);
    if (m_outsideBrush) DeleteObject(m_outsideBrush);
}

bool RegionPicker::MakeStill() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = m_still.width;
    info.bmiHeader.biHeight = -m_still.height;  // top-down, as the image's rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_stillBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_stillBitmap || !bits) return false;
    // 0xAARRGGBB is the DIB's byte order, blue first.
    std::memcpy(bits, m_still.pixels.data(), m_still.pixels.size() * sizeof(Pixel));
    m_stillDc = CreateCompatibleDC(nullptr);
    if (!m_stillDc) return false;
    m_stillOld = SelectObject(m_stillDc, m_stillBitmap);
    return true;
}

void RegionPicker::Rescale(UINT dpi) {
    const double scale = dpi / 96.0;
    m_line = std::max(1, static_cast<int>(std::lround(scale)));
    m_padding = static_cast<int>(std::lround(8 * scale));
    m_margin = static_cast<int>(std::lround(16 * scale));
    if (m_font) DeleteObject(m_font);
    m_font = PromptFont(dpi);
    m_promptSize = {};
    if (m_prompt.empty()) return;
    HDC dc = GetDC(m_window);
    HGDIOBJ old = SelectObject(dc, m_font);
    const int widest = static_cast<int>((m_monitor.right - m_monitor.left) * kPromptWidthShare);
    RECT needed{0, 0, std::max(1, widest - 2 * m_padding), 0};
    DrawTextW(dc, m_prompt.c_str(), static_cast<int>(m_prompt.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
    SelectObject(dc, old);
    ReleaseDC(m_window, dc);
    m_promptSize = {needed.right - needed.left + 2 * m_padding, needed.bottom - needed.top + 2 * m_padding};
}

RECT RegionPicker::PromptPlace() const {
    if (m_prompt.empty()) return {};
    const int left = m_monitor.left + ((m_monitor.right - m_monitor.left) - m_promptSize.cx) / 2;
    const RECT top{left, m_monitor.top + m_margin, left + m_promptSize.cx, m_monitor.top + m_margin + m_promptSize.cy};
    // Out of the way, at the bottom, while the pointer or the rectangle is
    // where it would be at the top: what lies beneath is to be seen.
    const POINT pointer{m_pointer.x - m_origin.x, m_pointer.y - m_origin.y};
    const bool inTheWay = PtInRect(&top, pointer) || (m_marked && Overlap(Inflated(m_selectionShown, 2 * m_line), top));
    if (!inTheWay) return top;
    return {left, m_monitor.bottom - m_margin - m_promptSize.cy, left + m_promptSize.cx, m_monitor.bottom - m_margin};
}

void RegionPicker::PlaceMarks() {
    const ScreenRect selection = Selection();
    m_marked = m_dragging && !selection.Empty();
    m_selectionShown = m_marked ? ToClient(selection) : RECT{};
    m_labelShown = {};
    m_labelText.clear();
    if (!m_marked) return;
    m_labelText = std::to_wstring(selection.width) + L" \u00D7 " + std::to_wstring(selection.height);
    HDC dc = GetDC(m_window);
    HGDIOBJ old = SelectObject(dc, m_font);
    SIZE text{};
    GetTextExtentPoint32W(dc, m_labelText.c_str(), static_cast<int>(m_labelText.size()), &text);
    SelectObject(dc, old);
    ReleaseDC(m_window, dc);
    const int width = text.cx + 2 * m_padding, height = text.cy + m_padding;
    // Below the rectangle's bottom right corner; above it where there is no
    // room below; inside it where there is none above either.
    const int outside = 2 * m_line + m_line;
    int top = m_selectionShown.bottom + outside;
    if (top + height > m_size.cy) top = m_selectionShown.top - outside - height;
    if (top < 0) top = m_selectionShown.bottom - height - m_line;
    const int left = std::max(0, std::min<int>(m_selectionShown.right - width, m_size.cx - width));
    m_labelShown = {left, top, left + width, top + height};
}

void RegionPicker::Refresh() {
    const bool wasMarked = m_marked;
    const RECT oldSelection = m_selectionShown, oldLabel = m_labelShown, oldPrompt = m_promptShown;
    PlaceMarks();
    m_promptShown = PromptPlace();
    const bool sameMarks =
        wasMarked == m_marked && EqualRect(&oldSelection, &m_selectionShown) && EqualRect(&oldLabel, &m_labelShown);
    if (!sameMarks) {
        // Only the outline's bands and the labels change: the still inside
        // the rectangle stays as it was.
        if (wasMarked) {
            InvalidateRing(m_window, oldSelection, 2 * m_line);
            InvalidateRect(m_window, &oldLabel, FALSE);
        }
        if (m_marked) {
            InvalidateRing(m_window, m_selectionShown, 2 * m_line);
            InvalidateRect(m_window, &m_labelShown, FALSE);
        }
    }
    if (!EqualRect(&oldPrompt, &m_promptShown)) {
        InvalidateRect(m_window, &oldPrompt, FALSE);
        InvalidateRect(m_window, &m_promptShown, FALSE);
    }
}

void RegionPicker::Compose(HDC dc, const RECT& area) {
    // The still where it lies, dark where the virtual desktop reaches past it.
    FillRect(dc, &area, m_outsideBrush);
    const RECT stillPlace = ToClient({0, 0, m_still.width, m_still.height});
    RECT shown{};
    if (IntersectRect(&shown, &area, &stillPlace)) {
        BitBlt(dc, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top, m_stillDc,
               shown.left + m_origin.x, shown.top + m_origin.y, SRCCOPY);
    }
    HGDIOBJ old = SelectObject(dc, m_font);
    if (m_marked) {
        Ring(dc, m_selectionShown, m_line, kInnerLine);
        Ring(dc, Inflated(m_selectionShown, m_line), m_line, kOuterLine);
        TextBox(dc, m_labelShown, m_labelText, m_padding / 2,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);  // the padding was split above and below
    }
    if (!m_prompt.empty()) TextBox(dc, m_promptShown, m_prompt, m_padding, DT_CENTER | DT_WORDBREAK);
    SelectObject(dc, old);
}

void RegionPicker::Paint() {
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    const bool regionKnown = GetUpdateRgn(m_window, update, FALSE) != ERROR;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_window, &paint);
    if (!m_backDc) {
        // One buffer the size of the window, made at the first paint: the
        // drag is composed there and copied in one piece, without flicker.
        m_backBitmap = CreateCompatibleBitmap(dc, m_size.cx, m_size.cy);
        m_backDc = m_backBitmap ? CreateCompatibleDC(dc) : nullptr;
        if (m_backDc) m_backOld = SelectObject(m_backDc, m_backBitmap);
    }
    const RECT& area = paint.rcPaint;
    if (m_backDc) {
        // Composed only where the window needs it (the outline's bands of a
        // drag, not the whole rectangle they bound).
        SelectClipRgn(m_backDc, regionKnown ? update : nullptr);
        Compose(m_backDc, area);
        SelectClipRgn(m_backDc, nullptr);
        BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, m_backDc, area.left, area.top,
               SRCCOPY);
    } else {
        Compose(dc, area);
    }
    EndPaint(m_window, &paint);
    DeleteObject(update);
}

void RegionPicker::Finish(std::optional<ScreenRect> answer) {
    m_answer = answer;
    m_done = true;
}

LRESULT CALLBACK RegionPicker::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<RegionPicker*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->m_window = window;
    }
    auto* self = reinterpret_cast<RegionPicker*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT RegionPicker::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: Paint(); return 0;
        case WM_LBUTTONDOWN:
            m_dragging = true;
            m_anchor = m_pointer = ToScreen(lParam);
            SetCapture(m_window);
            Refresh();
            return 0;
        case WM_MOUSEMOVE:
            m_pointer = ToScreen(lParam);
            Refresh();
            return 0;
        case WM_LBUTTONUP: {
            if (!m_dragging) return 0;  // a press that began before the picker
            m_pointer = ToScreen(lParam);
            m_dragging = false;
            ReleaseCapture();
            const ScreenRect picked = Selection();
            if (picked.width < kSmallestSide || picked.height < kSmallestSide) {
                Finish(std::nullopt);
            } else {
                Finish(picked);
            }
            return 0;
        }
        // The release cancels, so that no other window hears it and opens
        // its menu.
        case WM_RBUTTONDOWN: return 0;
        case WM_RBUTTONUP: Finish(std::nullopt); return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) Finish(std::nullopt);
            return 0;
        case WM_CAPTURECHANGED:
            // Taken away in the middle of a drag (another window's menu, a
            // system box): the drag is lost, the picking goes on.
            if (m_dragging && reinterpret_cast<HWND>(lParam) != m_window) {
                m_dragging = false;
                Refresh();
            }
            return 0;
        case WM_DPICHANGED:
            // The window stays over the whole desktop; only what is drawn on
            // it follows the density.
            Rescale(HIWORD(wParam));
            Refresh();
            InvalidateRect(m_window, nullptr, FALSE);
            return 0;
        case WM_DISPLAYCHANGE:  // the still no longer matches the screen
        case WM_CLOSE: Finish(std::nullopt); return 0;
        case WM_DESTROY:
            // Also when the owner goes, taking its windows with it.
            m_window = nullptr;
            Finish(m_answer);
            return 0;
        default: return DefWindowProcW(m_window, message, wParam, lParam);
    }
}

std::optional<ScreenRect> RegionPicker::Run(HWND owner) {
    if (m_still.Empty() || m_still.pixels.size() != static_cast<std::size_t>(m_still.width) * m_still.height) {
        return std::nullopt;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    if (!GetClassInfoExW(instance, Win32ScreenPicker::kPickerClass, &windowClass)) {
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &RegionPicker::Proc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32515));  // the cross-hair
        windowClass.lpszClassName = Win32ScreenPicker::kPickerClass;
        if (!RegisterClassExW(&windowClass)) return std::nullopt;
    }
    if (!MakeStill()) return std::nullopt;
    m_outsideBrush = CreateSolidBrush(kOutsideStill);
    m_origin = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
    m_size = {GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    GetCursorPos(&m_pointer);
    if (!CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, Win32ScreenPicker::kPickerClass, L"Tapwell", WS_POPUP,
                         m_origin.x, m_origin.y, m_size.cx, m_size.cy, owner, nullptr, instance, this)) {
        return std::nullopt;
    }
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(m_pointer, MONITOR_DEFAULTTOPRIMARY), &monitor);
    m_monitor = monitor.rcMonitor;
    OffsetRect(&m_monitor, -m_origin.x, -m_origin.y);
    Rescale(GetDpiForWindow(m_window));
    m_promptShown = PromptPlace();

    // Modal as a dialog box is: the owner takes no input until the picking ends.
    const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);
    ShowWindow(m_window, SW_SHOW);
    SetForegroundWindow(m_window);
    SetFocus(m_window);
    UpdateWindow(m_window);
    MSG msg;
    while (!m_done) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The program is ending: the loop that waits for that hears it too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            m_answer.reset();
            break;
        }
        if (got == -1) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (disableOwner) EnableWindow(owner, TRUE);
    if (m_window) {
        if (GetCapture() == m_window) ReleaseCapture();
        // The owner is active again before the picker goes, so Windows gives
        // the activation to no other program's window.
        if (owner != nullptr && GetActiveWindow() == m_window) SetActiveWindow(owner);
        DestroyWindow(m_window);
    }
    return m_answer;
}

// --- Confirming the picture

struct PreviewRequest {
    const Image* picture = nullptr;
    std::wstring text;
    BITMAPINFO info{};
    SIZE shown{};  // the picture's size in the box
};

// Lays the box out in pixels for the picture and the text: the picture
// (framed) on top, centred, the text below it as wide as the box, OK and
// Cancel below on the right; the box centred on its owner within the work
// area.
void LayOutPreview(HWND box, PreviewRequest& request) {
    RECT units{7, 4, 50, 14};
    MapDialogRect(box, &units);
    const int margin = units.left, gap = units.top, buttonWidth = units.right, buttonHeight = units.bottom;
    RECT narrowest{0, 0, 180, 0};
    MapDialogRect(box, &narrowest);

    HWND owner = GetWindow(box, GW_OWNER);
    const bool overOwner = owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(overOwner ? owner : box, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT work = monitor.rcWork;

    const Image& picture = *request.picture;
    const double room = std::min({1.0, (work.right - work.left) * kPictureShare / picture.width,
                                  (work.bottom - work.top) * kPictureShare / picture.height});
    // Rounded down, so that the picture never takes more than its share.
    request.shown = {std::max(1L, static_cast<LONG>(std::floor(picture.width * room))),
                     std::max(1L, static_cast<LONG>(std::floor(picture.height * room)))};
    const int frameWidth = request.shown.cx + 2, frameHeight = request.shown.cy + 2;
    const int content = std::max({frameWidth, static_cast<int>(narrowest.right), 2 * buttonWidth + gap});

    HWND label = GetDlgItem(box, Win32ScreenPicker::kTextId);
    RECT needed{0, 0, content, 0};
    if (!request.text.empty()) {
        HDC dc = GetDC(label);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
        DrawTextW(dc, request.text.c_str(), static_cast<int>(request.text.size()), &needed,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        SelectObject(dc, old);
        ReleaseDC(label, dc);
    }
    const int textHeight = request.text.empty() ? 0 : static_cast<int>(needed.bottom - needed.top);

    int y = margin;
    SetWindowPos(GetDlgItem(box, Win32ScreenPicker::kPictureId), nullptr, margin + (content - frameWidth) / 2, y,
                 frameWidth, frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    y += frameHeight + gap;
    SetWindowPos(label, nullptr, margin, y, content, textHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    if (textHeight > 0) y += textHeight + gap;
    const int right = margin + content;
    SetWindowPos(GetDlgItem(box, IDOK), nullptr, right - 2 * buttonWidth - gap, y, buttonWidth, buttonHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(GetDlgItem(box, IDCANCEL), nullptr, right - buttonWidth, y, buttonWidth, buttonHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    y += buttonHeight + margin;

    RECT frame{0, 0, right + margin, y};
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(box, GWL_EXSTYLE)), GetDpiForWindow(box));
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT centre = work;
    if (overOwner) GetWindowRect(owner, &centre);
    int left = centre.left + ((centre.right - centre.left) - width) / 2;
    int top = centre.top + ((centre.bottom - centre.top) - height) / 2;
    left = std::max<int>(work.left, std::min<int>(left, work.right - width));
    top = std::max<int>(work.top, std::min<int>(top, work.bottom - height));
    SetWindowPos(box, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void DrawPreview(const DRAWITEMSTRUCT& item, const PreviewRequest& request) {
    HDC dc = item.hDC;
    const RECT& place = item.rcItem;
    FrameRect(dc, &place, GetSysColorBrush(COLOR_BTNSHADOW));
    const Image& picture = *request.picture;
    const bool scaled = request.shown.cx != picture.width || request.shown.cy != picture.height;
    // The colours only: the picture is a piece of the screen, opaque.
    SetStretchBltMode(dc, scaled ? HALFTONE : COLORONCOLOR);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, place.left + 1, place.top + 1, request.shown.cx, request.shown.cy, 0, 0, picture.width,
                  picture.height, picture.pixels.data(), &request.info, DIB_RGB_COLORS, SRCCOPY);
}

INT_PTR CALLBACK PreviewProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* request = reinterpret_cast<PreviewRequest*>(lParam);
            SetWindowLongPtrW(box, DWLP_USER, lParam);
            SetDlgItemTextW(box, Win32ScreenPicker::kTextId, request->text.c_str());
            LayOutPreview(box, *request);
            SetFocus(GetDlgItem(box, IDOK));
            return FALSE;  // the focus was set here
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (wParam != Win32ScreenPicker::kPictureId) return FALSE;
            DrawPreview(*item, *reinterpret_cast<const PreviewRequest*>(GetWindowLongPtrW(box, DWLP_USER)));
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: EndDialog(box, IDOK); return TRUE;
                case IDCANCEL: EndDialog(box, IDCANCEL); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

}  // namespace

Win32ScreenPicker::Win32ScreenPicker(HWND owner) : m_owner(owner) {}

void Win32ScreenPicker::SetOwner(HWND owner) { m_owner = owner; }

std::optional<ScreenRect> Win32ScreenPicker::PickRegion(const Image& screen, const std::string& prompt) {
    RegionPicker picker(screen, Utf8ToWide(prompt));
    return picker.Run(m_owner != nullptr && IsWindow(m_owner) ? m_owner : nullptr);
}

bool Win32ScreenPicker::ConfirmPicture(const Image& picture, const std::string& title, const std::string& text) {
    if (picture.Empty() || picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height) {
        return false;
    }
    // The picture above the text, OK and Cancel below; placed and sized in
    // pixels when the box opens.
    DialogTemplate layout(Utf8ToWide(title), WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND, 200,
                          100);
    layout.Add(L"STATIC", L"", kPictureId, SS_OWNERDRAW, 7, 7, 20, 20);
    layout.Add(L"STATIC", L"", kTextId, SS_LEFT | SS_NOPREFIX, 7, 31, 186, 20);
    layout.Add(L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 89, 79, 50, 14);
    layout.Add(L"BUTTON", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 143, 79, 50, 14);
    PreviewRequest request;
    request.picture = &picture;
    request.text = Utf8ToWide(text);
    request.info.bmiHeader.biSize = sizeof request.info.bmiHeader;
    request.info.bmiHeader.biWidth = picture.width;
    request.info.bmiHeader.biHeight = -picture.height;
    request.info.bmiHeader.biPlanes = 1;
    request.info.bmiHeader.biBitCount = 32;
    request.info.bmiHeader.biCompression = BI_RGB;
    HWND owner = m_owner != nullptr && IsWindow(m_owner) ? m_owner : nullptr;
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), layout.Get(), owner, &PreviewProc,
                                                   reinterpret_cast<LPARAM>(&request));
    return result == IDOK;
}

}  // namespace tapwell
