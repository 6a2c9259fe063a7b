/*
 * Builds the popup windows and ties each C++ object's life to its native window. Create registers
 * the shared window class, hooks the thread's keyboard messages and makes the window with the
 * object's address attached. Proc then finds the object again for each message and hands it to
 * Handle, which asks the OnMessage and OnCommand overrides before applying its own behaviour.
 * Theme, preview and kept colours share m_themed, m_back and m_textColour, and while m_themed is
 * set m_back must hold a brush. Destroying the window deletes the object, so it has to be
 * allocated with new.
 */
#include "frontend/win32/PopupWindow.h"

#include <algorithm>
#include <cmath>

namespace tapwell {

namespace {

constexpr const wchar_t* kWindowClass = L"TapwellPopupWindow";

// The flag is set only when registration succeeds, so a failed attempt is tried again at the next
// Create.
void RegisterOnce(WNDPROC proc) {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    registered = RegisterClassExW(&windowClass) != 0;
}

// Tab, Shift+Tab, the arrow keys among option boxes, Enter and Escape in
// these windows, whatever message loop runs them: the thread's messages pass
// through here on their way out of the queue, and the keys of one of these
// windows go to IsDialogMessage, as a dialog's own loop would do.
LRESULT CALLBACK KeyboardNavigation(int code, WPARAM removal, LPARAM message) {
    auto* msg = reinterpret_cast<MSG*>(message);
    // Only messages being removed from the queue count. A peek that leaves the key in place would
    // otherwise have it acted on twice.
    if (code == HC_ACTION && removal == PM_REMOVE && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        msg->hwnd != nullptr) {
        // Keys are addressed to the control with the focus, so the class name has to be read from
        // its top-level window.
        HWND top = GetAncestor(msg->hwnd, GA_ROOT);
        wchar_t name[64] = {};
        GetClassNameW(top, name, 64);
        if (std::wstring(name) == kWindowClass && IsDialogMessageW(top, msg)) {
            // IsDialogMessage has already dispatched this key. Blanking the message keeps the
            // running loop from translating and dispatching it a second time.
            msg->message = WM_NULL;
            msg->wParam = 0;
            msg->lParam = 0;
        }
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

// A WH_GETMESSAGE hook set this way sees one thread's messages, so the handle is kept per thread:
// one hook serves all popups of that thread.
void HookKeyboardNavigationOnce() {
    thread_local HHOOK hook = nullptr;
    if (hook == nullptr) hook = SetWindowsHookExW(WH_GETMESSAGE, &KeyboardNavigation, nullptr, GetCurrentThreadId());
}

// The kinds of control a theme colours: labels and option boxes.
bool TakesTheme(HWND control) {
    wchar_t name[32] = {};
    GetClassNameW(control, name, 32);
    const std::wstring kind = name;
    if (_wcsicmp(kind.c_str(), L"Static") == 0) {
        // The low style bits hold one type number, not separate flags, so they are masked out and
        // compared whole.
        const LONG_PTR type = GetWindowLongPtrW(control, GWL_STYLE) & SS_TYPEMASK;
        return type != SS_OWNERDRAW && type != SS_ICON && type != SS_BITMAP;
    }
    if (_wcsicmp(kind.c_str(), L"Button") == 0) {
        // Push buttons fail this test and keep their system look.
        const LONG_PTR type = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
        return type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON || type == BS_AUTOCHECKBOX || type == BS_CHECKBOX ||
               type == BS_GROUPBOX;
    }
    return false;
}

}  // namespace

// A system colour carries its GetSysColor index in the low byte: 0x0F there asks for index 15, the
// button face. For other colours the top byte is dropped.
COLORREF ToColorRef(ColourWord colour) {
    if (IsSystemColour(colour)) return GetSysColor(colour & 0xFF);
    return static_cast<COLORREF>(colour) & 0xFFFFFF;
}

// Runs from Proc at WM_NCDESTROY, when the child controls are already gone and no longer use these
// fonts.
PopupWindow::~PopupWindow() {
    for (HFONT font : m_fonts) DeleteObject(font);
    if (m_back != nullptr) DeleteObject(m_back);
}

bool PopupWindow::Create(HWND owner, const std::wstring& title, int width, int height) {
    RegisterOnce(&PopupWindow::Proc);
    HookKeyboardNavigationOnce();
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    // Width and height are for the client area. The adjusted rectangle grows outwards, so left and
    // top turn negative: with a 3 pixel border, 300 wide becomes -3 to 303, and the difference
    // gives 306.
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    m_window =
        CreateWindowExW(0, kWindowClass, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                        frame.bottom - frame.top, owner, nullptr, GetModuleHandleW(nullptr), this);
    // Has to exist before the first AddControl, which falls back on it when no font is passed.
    m_defaultFont = Font(L"MS Sans Serif", 8.25, false);
    if (m_window != nullptr) PlaceOver(owner);
    return m_window != nullptr;
}

void PopupWindow::PlaceOver(HWND owner) {
    // Centred over the window that opened it, as the Linux program places its
    // boxes (the middle of the screen when that is hidden), and kept inside
    // the work area of that window's screen.
    RECT own{};
    GetWindowRect(m_window, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    // A minimised window still counts as visible, but its rectangle lies off the screen, so it is
    // ruled out separately.
    const bool over = owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner);
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    GetMonitorInfoW(MonitorFromWindow(over ? owner : m_window, MONITOR_DEFAULTTOPRIMARY), &screen);
    const RECT work = screen.rcWork;
    RECT centre = work;
    if (over) GetWindowRect(owner, &centre);
    int left = centre.left + ((centre.right - centre.left) - width) / 2;
    int top = centre.top + ((centre.bottom - centre.top) - height) / 2;
    // With a work area of 0 to 1920, an owner at 1500 to 1900 and a popup 600 wide, centring gives
    // 1400 and the limit pulls it back to 1320. The work area's left edge is applied last, so it
    // wins when the popup is wider than the area.
    left = std::max<int>(work.left, std::min<int>(left, work.right - width));
    top = std::max<int>(work.top, std::min<int>(top, work.bottom - height));
    SetWindowPos(m_window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// For a child window the menu argument carries the control's id, which comes back in the low word
// of WM_COMMAND and so must fit 16 bits.
HWND PopupWindow::AddControl(const wchar_t* windowClass, const std::wstring& text, int id, DWORD style, int x, int y,
                             int width, int height, HFONT font) {
    HWND control =
        CreateWindowExW(0, windowClass, text.c_str(), style | WS_CHILD | WS_VISIBLE, x, y, width, height, m_window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font != nullptr ? font : m_defaultFont), FALSE);
    return control;
}

HFONT PopupWindow::Font(const wchar_t* face, double points, bool bold, bool underline) {
    // Points to pixels at the design's 96 dots per inch.
    const int height = -static_cast<int>(std::lround(points * 96.0 / 72.0));
    // The negative height asks for character height without internal leading: 8.25 points gives
    // -11. The window owns the font, so callers must not delete it.
    HFONT font = CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline ? TRUE : FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_SWISS, face);
    m_fonts.push_back(font);
    return font;
}

void PopupWindow::Show() {
    ShowWindow(m_window, SW_SHOWNORMAL);
    SetForegroundWindow(m_window);
    SetActiveWindow(m_window);
}

// The object is deleted before DestroyWindow returns, so the caller must not use it afterwards.
void PopupWindow::Close() {
    if (m_window != nullptr) DestroyWindow(m_window);
}

void PopupWindow::ApplyTheme(const ThemeColours& theme) {
    if (m_back != nullptr) DeleteObject(m_back);
    m_back = nullptr;
    m_themed = theme.HasTheme();
    if (m_themed) {
        m_back = CreateSolidBrush(ToColorRef(theme.BackValue()));
        m_textColour = ToColorRef(theme.FontValue());
    }
    RedrawColours();
}

void PopupWindow::RedrawColours() {
    // The labels and option boxes are windows of their own, clipped out of
    // this one's painting: they are told to paint again too, or they keep
    // the colours they had.
    RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The control keeps this text colour through theme changes and previews, while its background
// still follows the window.
void PopupWindow::KeepColours(HWND control, COLORREF text) { m_kept[control] = text; }

void PopupWindow::PreviewTextColour(COLORREF text) {
    // Without a theme there is no brush yet, so the preview starts from the system's button face.
    if (!m_themed) {
        m_themed = true;
        m_back = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    }
    m_textColour = text;
    RedrawColours();
}

void PopupWindow::PreviewBackColour(COLORREF back) {
    // Must come before m_themed is set: an unthemed window has no text colour of its own to show
    // on the previewed background.
    if (!m_themed) m_textColour = GetSysColor(COLOR_WINDOWTEXT);
    m_themed = true;
    if (m_back != nullptr) DeleteObject(m_back);
    m_back = CreateSolidBrush(back);
    RedrawColours();
}

// Kept controls are looked up first, so they are coloured whatever their kind. The brush handed
// back still belongs to this window or the system.
bool PopupWindow::ColourControl(HWND control, HDC dc, LRESULT& brush) {
    const auto kept = m_kept.find(control);
    if (kept != m_kept.end()) {
        SetTextColor(dc, kept->second);
        SetBkMode(dc, TRANSPARENT);
        brush = reinterpret_cast<LRESULT>(m_themed ? m_back : GetSysColorBrush(COLOR_BTNFACE));
        return true;
    }
    if (!m_themed || !TakesTheme(control)) return false;
    SetTextColor(dc, m_textColour);
    SetBkMode(dc, TRANSPARENT);
    brush = reinterpret_cast<LRESULT>(m_back);
    return true;
}

bool PopupWindow::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT PopupWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (OnMessage(message, wParam, lParam, result)) return result;
    switch (message) {
        case WM_COMMAND:
            // A handler that closes the window must return true, because the default path below
            // reads m_window from an object already deleted.
            if (OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam))) return 0;
            break;
        // Read-only and disabled edit boxes send this message too; TakesTheme turns them down
        // unless they were registered with KeepColours.
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            if (ColourControl(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), result)) return result;
            break;
        case WM_ERASEBKGND:
            if (m_themed) {
                RECT area{};
                GetClientRect(m_window, &area);
                FillRect(reinterpret_cast<HDC>(wParam), &area, m_back);
                // Non-zero tells Windows the background is done. Unthemed windows fall through to
                // the class brush instead.
                return 1;
            }
            break;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(m_window, &paint);
            OnPaint(dc);
            EndPaint(m_window, &paint);
            return 0;
        }
        case WM_PRINTCLIENT: {
            // The same drawing into a given context (tests and window captures read it there).
            auto* dc = reinterpret_cast<HDC>(wParam);
            if ((lParam & PRF_ERASEBKGND) != 0) {
                RECT area{};
                GetClientRect(m_window, &area);
                FillRect(dc, &area, m_themed ? m_back : GetSysColorBrush(COLOR_BTNFACE));
            }
            OnPaint(dc);
            return 0;
        }
        case WM_CLOSE: DestroyWindow(m_window); return 0;
        default: break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

LRESULT CALLBACK PopupWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<PopupWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<PopupWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages arrive before WM_NCCREATE has stored the object, and go straight to the
    // default handling.
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The link is cut first so that no later message reaches the dying object. onGone runs
        // while the object still exists but with m_window already null, and must not delete it;
        // after the delete only the local handle is used.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->m_window = nullptr;
        if (self->onGone) self->onGone();
        delete self;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

}  // namespace tapwell
