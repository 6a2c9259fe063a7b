#include "platform/win32/Win32InputOps.h"

#include <windows.h>

#include <string>

#include "platform/win32/AbsoluteMove.h"
#include "platform/win32/Win32MessagePump.h"

namespace tapwell {
namespace {

WORD VirtualKeyOf(NamedKey key) {
    switch (key) {
        case NamedKey::None: return 0;
        case NamedKey::Backspace: return VK_BACK;
        case NamedKey::Break: return VK_CANCEL;
        case NamedKey::CapsLock: return VK_CAPITAL;
        case NamedKey::Delete: return VK_DELETE;
        case NamedKey::Down: return VK_DOWN;
        case NamedKey::End: return VK_END;
        case NamedKey::Enter: return VK_RETURN;
        case NamedKey::Escape: return VK_ESCAPE;
        case NamedKey::Help: return VK_HELP;
        case NamedKey::Home: return VK_HOME;
        case NamedKey::Insert: return VK_INSERT;
        case NamedKey::Left: return VK_LEFT;
        case NamedKey::NumLock: return VK_NUMLOCK;
        case NamedKey::PageDown: return VK_NEXT;
        case NamedKey::PageUp: return VK_PRIOR;
        case NamedKey::PrintScreen: return VK_SNAPSHOT;
        case NamedKey::Right: return VK_RIGHT;
        case NamedKey::ScrollLock: return VK_SCROLL;
        case NamedKey::Tab: return VK_TAB;
        case NamedKey::Up: return VK_UP;
        case NamedKey::NumpadAdd: return VK_ADD;
        case NamedKey::NumpadSubtract: return VK_SUBTRACT;
        case NamedKey::NumpadMultiply: return VK_MULTIPLY;
        case NamedKey::NumpadDivide: return VK_DIVIDE;
        default: break;
    }
    const int function = static_cast<int>(key) - static_cast<int>(NamedKey::F1);
    if (function >= 0 && function < 16) return static_cast<WORD>(VK_F1 + function);
    return 0;
}

INPUT KeyInput(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

INPUT UnicodeInput(wchar_t unit, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = unit;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

INPUT MouseInput(DWORD flags, LONG dx = 0, LONG dy = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = flags;
    return input;
}

bool Send(std::vector<INPUT>& inputs) {
    if (inputs.empty()) return true;
    const UINT count = static_cast<UINT>(inputs.size());
    return SendInput(count, inputs.data(), sizeof(INPUT)) == count;
}

// One stroke: the modifiers it asks for around one key tap. A character the
// keyboard layout has a key for is typed with that key (so ^c is Ctrl+C);
// any other character is typed as itself.
void AddStroke(const KeyStroke& stroke, std::vector<INPUT>& inputs) {
    bool shift = stroke.shift;
    bool control = stroke.control;
    bool alt = stroke.alt;
    WORD virtualKey = VirtualKeyOf(stroke.key);
    std::wstring units;
    if (stroke.key == NamedKey::None) {
        const char32_t c = stroke.character;
        if (c < 0x10000) {
            const SHORT scan = VkKeyScanW(static_cast<wchar_t>(c));
            if (scan != -1 && (HIBYTE(scan) & 6) == 0) {  // reachable without Ctrl or Alt
                virtualKey = LOBYTE(scan);
                shift = shift || (HIBYTE(scan) & 1) != 0;
            } else {
                units.push_back(static_cast<wchar_t>(c));
            }
        } else {
            const char32_t v = c - 0x10000;
            units.push_back(static_cast<wchar_t>(0xD800 + (v >> 10)));
            units.push_back(static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, false));
    if (control) inputs.push_back(KeyInput(VK_CONTROL, false));
    if (alt) inputs.push_back(KeyInput(VK_MENU, false));
    if (virtualKey != 0) {
        inputs.push_back(KeyInput(virtualKey, false));
        inputs.push_back(KeyInput(virtualKey, true));
    } else {
        for (wchar_t unit : units) inputs.push_back(UnicodeInput(unit, false));
        for (wchar_t unit : units) inputs.push_back(UnicodeInput(unit, true));
    }
    if (alt) inputs.push_back(KeyInput(VK_MENU, true));
    if (control) inputs.push_back(KeyInput(VK_CONTROL, true));
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, true));
}

// Where the left button last went down, anywhere on the desktop; set by the
// hook, which has no way to reach an object.
bool g_leftPressSeen = false;
POINT g_leftPress{};

LRESULT CALLBACK WatchLeftButton(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && message == WM_LBUTTONDOWN) {
        g_leftPress = reinterpret_cast<const MSLLHOOKSTRUCT*>(data)->pt;
        g_leftPressSeen = true;
    }
    return CallNextHookEx(nullptr, code, message, data);
}

}  // namespace

Win32InputOps::Win32InputOps()
    : m_hook(SetWindowsHookExW(WH_MOUSE_LL, WatchLeftButton, GetModuleHandleW(nullptr), 0)) {}

Win32InputOps::~Win32InputOps() {
    if (m_hook != nullptr) UnhookWindowsHookEx(static_cast<HHOOK>(m_hook));
}

ScreenPoint Win32InputOps::GetCursorPos() {
    POINT point;
    if (::GetCursorPos(&point))
        m_lastPosition = {static_cast<std::int32_t>(point.x), static_cast<std::int32_t>(point.y)};
    return m_lastPosition;
}

bool Win32InputOps::SetCursorPos(std::int32_t x, std::int32_t y) { return ::SetCursorPos(x, y) != 0; }

bool Win32InputOps::ClickLeft() {
    std::vector<INPUT> inputs{MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP)};
    return Send(inputs);
}

bool Win32InputOps::ClickRight() {
    std::vector<INPUT> inputs{MouseInput(MOUSEEVENTF_RIGHTDOWN), MouseInput(MOUSEEVENTF_RIGHTUP)};
    return Send(inputs);
}

bool Win32InputOps::MoveAbsolute(std::int32_t nx, std::int32_t ny) {
    // Over the virtual screen, so that the move lands on the primary pixel
    // asked for however the monitors lie, also left of or above the primary one.
    const DesktopRect primary{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const DesktopRect desk{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                           GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    const NormalisedPoint to = PrimaryToVirtualDesk(nx, ny, primary, desk);
    std::vector<INPUT> inputs{
        MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK, to.x, to.y)};
    return Send(inputs);
}

ScreenSize Win32InputOps::GetScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

std::uint16_t Win32InputOps::GetAsyncKeyState(int virtualKey) {
    return static_cast<std::uint16_t>(::GetAsyncKeyState(virtualKey));
}

ScreenPoint Win32InputOps::GetLeftPressPos() {
    if (!g_leftPressSeen) return GetCursorPos();
    return {static_cast<std::int32_t>(g_leftPress.x), static_cast<std::int32_t>(g_leftPress.y)};
}

bool Win32InputOps::SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) {
    std::vector<INPUT> inputs;
    inputs.reserve(strokes.size() * 4);
    for (const KeyStroke& stroke : strokes) AddStroke(stroke, inputs);
    const bool sent = Send(inputs);
    // Keystrokes for this program's own windows are processed before returning.
    if (sent && wait) PumpThreadMessages();
    return sent;
}

}  // namespace tapwell
