/*
 * Synthesises mouse and keyboard input with SendInput and hears the user's presses through
 * low-level Windows hooks. Keystrokes become INPUT records in AddStroke and go out in one batch
 * through Send. In the other direction the hook callbacks turn presses into RecordedInput entries,
 * which pile up in the file-level hookRecording until TakeRecorded collects them. The mouse hook
 * lives as long as the object and also notes the last left press, while the keyboard hook is set
 * by StartRecording and removed by StopRecording. StopRecording throws away what was not
 * collected, so TakeRecorded has to come first.
 */
#include "platform/win32/Win32InputOps.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/win32/AbsoluteMove.h"
#include "platform/win32/Win32MessagePump.h"

namespace tapwell {
namespace {

// Gives 0 for None and for a key with no mapping here; AddStroke takes 0 to mean that there is no
// key to tap.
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
    // Relies on F1 to F16 being consecutive in NamedKey, as they are among the virtual keys. A key
    // three places after F1 gives VK_F1 + 3, which is VK_F4; an offset outside 0 to 15 gives 0.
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

// With KEYEVENTF_UNICODE the UTF-16 unit travels in wScan and wVk must stay 0, so no keyboard
// layout is involved.
INPUT UnicodeInput(wchar_t unit, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = unit;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

// Button events leave dx and dy at 0 and carry no move flag, so they happen wherever the pointer
// is.
INPUT MouseInput(DWORD flags, LONG dx = 0, LONG dy = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = flags;
    return input;
}

// One SendInput call keeps the batch together: other input is not mixed in between its events. An
// empty batch counts as sent, and a batch that was inserted only in part counts as failed.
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
            // The low byte is the virtual key and the high byte the modifiers it needs: 1 Shift, 2
            // Ctrl, 4 Alt; -1 means the layout has no such key. On a US layout "A" gives 0x0141,
            // so key 0x41 is tapped with Shift added.
            const SHORT scan = VkKeyScanW(static_cast<wchar_t>(c));
            if (scan != -1 && (HIBYTE(scan) & 6) == 0) {  // reachable without Ctrl or Alt
                virtualKey = LOBYTE(scan);
                shift = shift || (HIBYTE(scan) & 1) != 0;
            } else {
                units.push_back(static_cast<wchar_t>(c));
            }
        } else {
            // Beyond 16 bits the character needs a surrogate pair. For U+1F600, v is 0xF600: the
            // high half is 0xD800 + 0x3D = 0xD83D and the low half 0xDC00 + 0x200 = 0xDE00.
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
        // Both halves of a surrogate pair go down before either goes up, so they follow each other
        // directly. For a named key without a virtual key the list is empty and just the modifiers
        // are pressed and released.
        for (wchar_t unit : units) inputs.push_back(UnicodeInput(unit, false));
        for (wchar_t unit : units) inputs.push_back(UnicodeInput(unit, true));
    }
    // Modifiers are released after the key, in the reverse of the order they were pressed, so none
    // stays down after the stroke.
    if (alt) inputs.push_back(KeyInput(VK_MENU, true));
    if (control) inputs.push_back(KeyInput(VK_CONTROL, true));
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, true));
}

// Where the left button last went down, anywhere on the desktop; set by the
// hook, which has no way to reach an object.
bool hookLeftPressSeen = false;
// In screen coordinates, and meaningful only once hookLeftPressSeen is true. It is updated whether
// or not a recording runs.
POINT hookLeftPress{};

// A recording's state, for the same reason. The hooks run on the thread that
// set them, inside its message pump, so nothing else touches it meanwhile.
struct Recording {
    // The mouse hook stays set between recordings, so the callbacks need this to know whether to
    // store anything.
    bool on = false;
    DWORD start = 0;  // GetTickCount at the start; the hooks' times are its milliseconds
    // In the order the hooks heard them; emptied by TakeRecorded and by StopRecording.
    std::vector<RecordedInput> heard;
    bool shift = false, control = false, alt = false, capsLock = false;
    std::vector<bool> down = std::vector<bool>(256);  // keys held, so auto-repeat is not heard again
    // The recorder's ClickHeard: called in the hook, before the click goes on to the window under it.
    std::function<void(RecordedInput&)> clickHeard;
};
// One for the whole process, not one per Win32InputOps; StartRecording replaces it as a whole.
Recording hookRecording;

Milliseconds SinceStart(DWORD time) {
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 0x20, or 32 ms. Read as signed, an event stamped 5 ms before the start is -5 and becomes 0.
    const auto since = static_cast<LONG>(time - hookRecording.start);
    return Milliseconds(since < 0 ? 0 : since);
}

LRESULT CALLBACK WatchLeftButton(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && message == WM_LBUTTONDOWN) {
        hookLeftPress = reinterpret_cast<const MSLLHOOKSTRUCT*>(data)->pt;
        hookLeftPressSeen = true;
    }
    if (code == HC_ACTION && hookRecording.on && (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)) {
        const auto* mouse = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
        RecordedInput click;
        click.kind = RecordedInput::Kind::Click;
        click.button = message == WM_LBUTTONDOWN ? ClickButton::Left : ClickButton::Right;
        click.at = {static_cast<std::int32_t>(mouse->pt.x), static_cast<std::int32_t>(mouse->pt.y)};
        click.sinceStart = SinceStart(mouse->time);
        // Runs before the click is stored and gets it by reference, so what the callback changes
        // is what ends up in the recording. Windows holds the click back until the hook returns,
        // so this must be quick.
        if (hookRecording.clickHeard) hookRecording.clickHeard(click);
        hookRecording.heard.push_back(std::move(click));
    }
    // Passing the event on lets the click reach its window and any other hooks.
    return CallNextHookEx(nullptr, code, message, data);
}

// The way back from VirtualKeyOf, though not for every key: Caps Lock, Num Lock and Scroll Lock
// are missing because HearKey returns before asking. Pause and Cancel both become Break, which is
// played back as VK_CANCEL.
NamedKey NamedKeyOf(DWORD virtualKey) {
    switch (virtualKey) {
        case VK_BACK: return NamedKey::Backspace;
        case VK_TAB: return NamedKey::Tab;
        case VK_RETURN: return NamedKey::Enter;
        case VK_ESCAPE: return NamedKey::Escape;
        case VK_CANCEL:
        case VK_PAUSE: return NamedKey::Break;
        case VK_DELETE: return NamedKey::Delete;
        case VK_INSERT: return NamedKey::Insert;
        case VK_HOME: return NamedKey::Home;
        case VK_END: return NamedKey::End;
        case VK_PRIOR: return NamedKey::PageUp;
        case VK_NEXT: return NamedKey::PageDown;
        case VK_LEFT: return NamedKey::Left;
        case VK_RIGHT: return NamedKey::Right;
        case VK_UP: return NamedKey::Up;
        case VK_DOWN: return NamedKey::Down;
        case VK_SNAPSHOT: return NamedKey::PrintScreen;
        case VK_HELP: return NamedKey::Help;
        case VK_ADD: return NamedKey::NumpadAdd;
        case VK_SUBTRACT: return NamedKey::NumpadSubtract;
        case VK_MULTIPLY: return NamedKey::NumpadMultiply;
        case VK_DIVIDE: return NamedKey::NumpadDivide;
        default: break;
    }
    if (virtualKey >= VK_F1 && virtualKey <= VK_F16)
        return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + static_cast<int>(virtualKey - VK_F1));
    return NamedKey::None;
}

// The character a key types with these modifiers held; 0 for none.
char32_t CharacterOf(DWORD virtualKey, DWORD scanCode, bool shift, bool controlAlt) {
    // The key state is built by hand from the tracked modifiers, so the result depends on the
    // recording's view and not on this thread's own key state. 0x80 marks a key as held, 0x01 a
    // toggle as on.
    BYTE state[256] = {};
    if (shift) state[VK_SHIFT] = 0x80;
    if (hookRecording.capsLock) state[VK_CAPITAL] = 0x01;
    if (controlAlt) state[VK_CONTROL] = state[VK_MENU] = 0x80;
    wchar_t units[8] = {};
    // Flag 4: leaves the keyboard's dead-key state alone for the program the key goes to.
    const int n = ToUnicodeEx(virtualKey, scanCode, state, units, 8, 4, GetKeyboardLayout(0));
    // Control characters, DEL and lone surrogates do not count as typed characters. A dead key
    // gives a negative count and falls through to 0.
    if (n == 1 && units[0] >= 0x20 && units[0] != 0x7F && (units[0] < 0xD800 || units[0] > 0xDFFF)) return units[0];
    // Joins a surrogate pair: 0xD834 and 0xDD1E give 0x10000 + 0xD000 + 0x11E = U+1D11E.
    if (n == 2 && units[0] >= 0xD800 && units[0] < 0xDC00 && units[1] >= 0xDC00 && units[1] <= 0xDFFF)
        return 0x10000 + ((static_cast<char32_t>(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00);
    return 0;
}

// Modifiers record nothing themselves; they change the state that the next key's stroke is built
// from. Other keys are tried as a named key first, so that Enter or Tab is not looked up as a
// character, then as an AltGr character, then as a plain one.
void HearKey(const KBDLLHOOKSTRUCT& key) {
    Recording& r = hookRecording;
    const DWORD vk = key.vkCode;
    switch (vk) {
        case VK_SHIFT:
        case VK_LSHIFT:
        case VK_RSHIFT: r.shift = true; return;
        case VK_CONTROL:
        case VK_LCONTROL:
        case VK_RCONTROL: r.control = true; return;
        case VK_MENU:
        case VK_LMENU:
        case VK_RMENU: r.alt = true; return;
        case VK_CAPITAL: r.capsLock = !r.capsLock; return;
        case VK_NUMLOCK:
        case VK_SCROLL:
        case VK_LWIN:
        case VK_RWIN:
        case VK_APPS: return;
        default: break;
    }
    std::optional<KeyStroke> stroke;
    if (const NamedKey named = NamedKeyOf(vk); named != NamedKey::None) {
        stroke = KeyStroke{named, 0, r.shift, r.control, r.alt};
    } else if (const char32_t altGr = (r.control && r.alt) ? CharacterOf(vk, key.scanCode, r.shift, true) : 0;
               altGr != 0) {
        // Ctrl and Alt together are AltGr where they make a character (€ on many layouts).
        stroke = KeyStroke{NamedKey::None, altGr};
    } else if (const char32_t c = CharacterOf(vk, key.scanCode, r.shift, false); c != 0) {
        // Shift is left out because the character already contains it: Shift+A is stored as "A",
        // and AddStroke finds the Shift again from the layout. Ctrl and Alt are kept, so Ctrl+C is
        // stored as "c" with control set.
        stroke = KeyStroke{NamedKey::None, c, false, r.control, r.alt};
    }
    // Keys that give neither a name nor a character, such as dead keys, are not recorded.
    if (!stroke) return;
    RecordedInput input;
    input.kind = RecordedInput::Kind::Key;
    input.stroke = *stroke;
    input.sinceStart = SinceStart(key.time);
    r.heard.push_back(input);
}

LRESULT CALLBACK WatchKeys(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && hookRecording.on) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        // With Alt held, and for F10, presses arrive as WM_SYSKEYDOWN.
        const bool press = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        if (key->vkCode < 256) {
            const std::size_t vk = key->vkCode;
            // Must look at the down flag before the next line sets it, or no press would ever
            // count as new.
            if (press && !hookRecording.down[vk]) HearKey(*key);
            hookRecording.down[vk] = press;
            if (!press) {
                if (vk == VK_SHIFT || vk == VK_LSHIFT || vk == VK_RSHIFT) hookRecording.shift = false;
                if (vk == VK_CONTROL || vk == VK_LCONTROL || vk == VK_RCONTROL) hookRecording.control = false;
                if (vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU) hookRecording.alt = false;
            }
        }
    }
    return CallNextHookEx(nullptr, code, message, data);
}

}  // namespace

// Thread id 0 makes the hook hear presses on the whole desktop. If it cannot be set, m_hook is
// null and GetLeftPressPos keeps answering with the pointer's position.
Win32InputOps::Win32InputOps()
    : m_hook(SetWindowsHookExW(WH_MOUSE_LL, WatchLeftButton, GetModuleHandleW(nullptr), 0)) {}

Win32InputOps::~Win32InputOps() {
    // Turns recording off first, because clickHeard holds a pointer to this object and must not be
    // called once it is gone.
    StopRecording();
    if (m_hook != nullptr) UnhookWindowsHookEx(static_cast<HHOOK>(m_hook));
}

// Starting again during a recording drops what was heard so far and restarts the clock, but keeps
// the keyboard hook already set.
void Win32InputOps::StartRecording() {
    hookRecording = Recording{};
    hookRecording.on = true;
    hookRecording.start = GetTickCount();
    hookRecording.clickHeard = [this](RecordedInput& click) { ClickHeard(click); };
    // Modifiers and Caps Lock as they stand now; the hook follows them from here.
    hookRecording.shift = (::GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
    hookRecording.control = (::GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
    hookRecording.alt = (::GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
    // The low bit is the toggle, on or off; the high bit tested above for the modifiers means held
    // down.
    hookRecording.capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    if (m_keyHook == nullptr) m_keyHook = SetWindowsHookExW(WH_KEYBOARD_LL, WatchKeys, GetModuleHandleW(nullptr), 0);
}

// Can be called when nothing is being recorded; the mouse hook stays, as GetLeftPressPos needs it.
void Win32InputOps::StopRecording() {
    hookRecording.on = false;
    hookRecording.heard.clear();
    if (m_keyHook != nullptr) UnhookWindowsHookEx(static_cast<HHOOK>(m_keyHook));
    m_keyHook = nullptr;
}

std::vector<RecordedInput> Win32InputOps::TakeRecorded() {
    // The hooks are called from the pump: let what waits be heard.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    // Leaves an empty list behind, so each input is handed over once and the recording goes on.
    return std::exchange(hookRecording.heard, {});
}

// If Windows refuses the position, the last one that was read is returned instead.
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
    // The caller's coordinates are relative to the primary screen, but with
    // MOUSEEVENTF_VIRTUALDESK Windows spreads the absolute range over all monitors, so they are
    // converted first.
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
    // Until the hook has seen a press, the present pointer position is the best answer there is.
    if (!hookLeftPressSeen) return GetCursorPos();
    return {static_cast<std::int32_t>(hookLeftPress.x), static_cast<std::int32_t>(hookLeftPress.y)};
}

bool Win32InputOps::SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) {
    std::vector<INPUT> inputs;
    // Room for a common case, one modifier and one key, each down and up; strokes with more
    // modifiers let the vector grow.
    inputs.reserve(strokes.size() * 4);
    for (const KeyStroke& stroke : strokes) AddStroke(stroke, inputs);
    const bool sent = Send(inputs);
    // Keystrokes for this program's own windows are processed before returning.
    if (sent && wait) PumpThreadMessages();
    return sent;
}

}  // namespace tapwell
