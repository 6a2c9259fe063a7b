#include "platform/x11/X11InputOps.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#undef None  // X.h's None would turn NamedKey::None into NamedKey::0L

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/x11/X11KeyTable.h"

namespace tapwell {

namespace {

constexpr int kVkMButton = 0x04;
constexpr int kVkXButton1 = 0x05;
constexpr int kVkXButton2 = 0x06;

// Raw button numbers are the physical buttons, as the Windows key state has them.
int VirtualKeyOfButton(int button) {
    switch (button) {
        case 1: return kVkLButton;
        case 2: return kVkMButton;
        case 3: return kVkRButton;
        case 8: return kVkXButton1;
        case 9: return kVkXButton2;
        default: return 0;
    }
}

int ButtonOfVirtualKey(int vk) {
    switch (vk) {
        case kVkLButton: return 1;
        case kVkMButton: return 2;
        case kVkRButton: return 3;
        case kVkXButton1: return 8;
        case kVkXButton2: return 9;
        default: return 0;
    }
}

// Xlib's default error handler ends the process. Errors on our connections
// are counted instead; any other connection keeps the handler it had.
XErrorHandler g_previousHandler = nullptr;
bool g_handlerInstalled = false;
std::unordered_map<Display*, std::uint64_t*> g_errorCounters;

int CountingErrorHandler(Display* display, XErrorEvent* error) {
    auto it = g_errorCounters.find(display);
    if (it != g_errorCounters.end()) {
        ++*it->second;
        return 0;
    }
    return g_previousHandler ? g_previousHandler(display, error) : 0;
}

std::string DisplayLabel(const char* displayName) {
    const char* name = XDisplayName(displayName);
    return (name && *name) ? name : "(unnamed)";
}

}  // namespace

std::unique_ptr<X11InputOps> X11InputOps::Open(const char* displayName, std::string& problem) {
    const std::string label = DisplayLabel(displayName);
    // One connection, asked for each extension in turn: a connection that
    // fails is always reported as such, never as a missing extension.
    Display* display = XOpenDisplay(displayName);
    if (!display) {
        problem = "Tapwell cannot open the X display \"" + label +
                  "\". Is the X server running, and may this user connect to it?";
        return nullptr;
    }
    int xkbOpcode = 0, xkbEventBase = 0, xkbErrorBase = 0;
    int xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
    if (!XkbLibraryVersion(&xkbMajor, &xkbMinor) ||
        !XkbQueryExtension(display, &xkbOpcode, &xkbEventBase, &xkbErrorBase, &xkbMajor, &xkbMinor)) {
        XCloseDisplay(display);
        problem = "The X server on \"" + label + "\" lacks the XKEYBOARD extension, which Tapwell needs to type keys.";
        return nullptr;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        problem = "The X server on \"" + label +
                  "\" lacks the XTEST extension, which Tapwell needs to move the pointer, click "
                  "and type.";
        return nullptr;
    }
    int xiOpcode = 0;
    int xiMajor = 2, xiMinor = 2;
    if (!XQueryExtension(display, "XInputExtension", &xiOpcode, &eventBase, &errorBase) ||
        XIQueryVersion(display, &xiMajor, &xiMinor) != Success || xiMajor < 2) {
        XCloseDisplay(display);
        problem = "The X server on \"" + label +
                  "\" lacks XInput 2, which Tapwell needs to see the hot keys and the mouse "
                  "buttons whichever program has the focus.";
        return nullptr;
    }
    return std::unique_ptr<X11InputOps>(new X11InputOps(display, xiOpcode, xkbEventBase));
}

X11InputOps::X11InputOps(_XDisplay* display, int xiOpcode, int xkbEventBase)
    : m_display(display), m_xiOpcode(xiOpcode), m_xkbEventBase(xkbEventBase) {
    if (!g_handlerInstalled) {
        g_previousHandler = XSetErrorHandler(CountingErrorHandler);
        g_handlerInstalled = true;
    }
    g_errorCounters[m_display] = &m_errors;

    m_screen = DefaultScreen(m_display);
    m_root = RootWindow(m_display, m_screen);

    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_RawKeyPress);
    XISetMask(mask, XI_RawKeyRelease);
    XISetMask(mask, XI_RawButtonPress);
    XISetMask(mask, XI_RawButtonRelease);
    XIEventMask eventMask{};
    eventMask.deviceid = XIAllMasterDevices;
    eventMask.mask_len = sizeof mask;
    eventMask.mask = mask;
    XISelectEvents(m_display, m_root, &eventMask, 1);
    const unsigned long xkbEvents = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
    XkbSelectEvents(m_display, XkbUseCoreKbd, xkbEvents, xkbEvents);

    // Keys and buttons already down when we start count as down.
    char keys[32] = {};
    XQueryKeymap(m_display, keys);
    for (int code = 0; code < 256; ++code) {
        if (keys[code / 8] & (1 << (code % 8))) m_keycodeDown.set(static_cast<std::size_t>(code));
    }
    unsigned int buttons = 0;
    if (QueryPointer(m_lastPos, &buttons)) {
        if (buttons & Button1Mask) m_buttonDown.set(1);
        if (buttons & Button2Mask) m_buttonDown.set(2);
        if (buttons & Button3Mask) m_buttonDown.set(3);
    }
    XSync(m_display, False);
}

X11InputOps::~X11InputOps() {
    RestoreSpareKeys();
    XSync(m_display, False);
    if (m_xkb) XkbFreeKeyboard(m_xkb, 0, True);
    g_errorCounters.erase(m_display);
    XCloseDisplay(m_display);
}

ScreenPoint X11InputOps::GetCursorPos() {
    RestoreSpareKeysWhenDue();
    // False means the pointer is on another screen of the display; keep the last place.
    QueryPointer(m_lastPos);
    NotifyIfQueued();
    return m_lastPos;
}

void X11InputOps::NotifyIfQueued() {
    if (m_onQueued && XEventsQueued(m_display, QueuedAlready) > 0) m_onQueued();
}

bool X11InputOps::SetCursorPos(std::int32_t x, std::int32_t y) {
    RestoreSpareKeysWhenDue();
    // The protocol carries 16-bit positions: a far position would wrap round
    // onto the screen, so clamp it to the edge as the server does a near one.
    const ScreenSize size = GetScreenSize();
    if (size.width > 0 && size.height > 0) {
        x = std::clamp(x, 0, size.width - 1);
        y = std::clamp(y, 0, size.height - 1);
    }
    if (!XTestFakeMotionEvent(m_display, m_screen, x, y, CurrentTime)) return false;
    // Wait for the server: the move must be seen by whoever reads the pointer
    // next, this program or another (a click goes the same road and keeps order anyway).
    return Finish(true);
}

bool X11InputOps::ClickLeft() { return ClickButton(1); }

bool X11InputOps::ClickRight() { return ClickButton(3); }

bool X11InputOps::ClickButton(unsigned int button) {
    RestoreSpareKeysWhenDue();
    if (!XTestFakeButtonEvent(m_display, button, True, CurrentTime)) return false;
    if (!XTestFakeButtonEvent(m_display, button, False, CurrentTime)) return false;
    return Finish(false);
}

bool X11InputOps::MoveAbsolute(std::int32_t nx, std::int32_t ny) {
    const ScreenSize size = GetScreenSize();
    if (size.width <= 0 || size.height <= 0) return false;
    // The inverse of the engine's nearest(x * 65535 / W), so every pixel it aims at is hit.
    auto toPixel = [](std::int32_t normalised, std::int32_t extent) {
        const double clamped = std::clamp(normalised, 0, 65535);
        const auto pixel = static_cast<std::int32_t>(std::nearbyint(clamped * extent / 65535.0));
        return std::clamp(pixel, 0, extent - 1);
    };
    return SetCursorPos(toPixel(nx, size.width), toPixel(ny, size.height));
}

ScreenSize X11InputOps::GetScreenSize() {
    return {DisplayWidth(m_display, m_screen), DisplayHeight(m_display, m_screen)};
}

std::uint16_t X11InputOps::GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    DrainEvents(false);
    EnsureKeyMap();
    bool down = false;
    if (const int button = ButtonOfVirtualKey(virtualKey); button != 0) {
        down = m_buttonDown.test(static_cast<std::size_t>(button));
    } else {
        for (std::uint8_t code : m_keycodesOfVk[static_cast<std::size_t>(virtualKey)]) {
            down = down || m_keycodeDown.test(code);
        }
    }
    const bool pressed = m_pressedSince.test(static_cast<std::size_t>(virtualKey));
    m_pressedSince.reset(static_cast<std::size_t>(virtualKey));
    return static_cast<std::uint16_t>((down ? kKeyDownNow : 0) | (pressed ? kKeyPressedSinceLastQuery : 0));
}

bool X11InputOps::QueryPointer(ScreenPoint& at, unsigned int* buttons) {
    Window rootReturn = 0, childReturn = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(m_display, m_root, &rootReturn, &childReturn, &rootX, &rootY, &winX, &winY, &mask)) {
        return false;
    }
    at = {rootX, rootY};
    if (buttons) *buttons = mask;
    return true;
}

ScreenPoint X11InputOps::GetLeftPressPos() {
    DrainEvents(true);
    return m_leftPressSeen ? m_leftPressPos : GetCursorPos();
}

void X11InputOps::DrainEvents(bool force) {
    // A scan of all 256 codes asks 256 times in a row: reading the socket once
    // a millisecond is plenty.
    const SteadyTime now = std::chrono::steady_clock::now();
    if (!force && now - m_lastDrain < std::chrono::milliseconds(1)) return;
    m_lastDrain = now;
    RestoreSpareKeysWhenDue();
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        HandleEvent(event);
    }
}

void X11InputOps::HandleEvent(XEvent& event) {
    if (event.type == GenericEvent && event.xcookie.extension == m_xiOpcode) {
        if (!XGetEventData(m_display, &event.xcookie)) return;
        const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
        switch (event.xcookie.evtype) {
            case XI_RawKeyPress: OnRawKey(raw->detail, true); break;
            case XI_RawKeyRelease: OnRawKey(raw->detail, false); break;
            case XI_RawButtonPress: OnRawButton(raw->detail, true); break;
            case XI_RawButtonRelease: OnRawButton(raw->detail, false); break;
            default: break;
        }
        XFreeEventData(m_display, &event.xcookie);
    } else if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        if (event.xmapping.request == MappingKeyboard) m_mapStale = true;
    } else if (event.type == m_xkbEventBase) {
        m_mapStale = true;
    }
}

void X11InputOps::OnRawKey(int keycode, bool down) {
    if (keycode < 0 || keycode > 255) return;
    const auto code = static_cast<std::size_t>(keycode);
    // Only a change from up to down is a press: auto-repeat must not count again.
    if (down && !m_keycodeDown.test(code)) {
        EnsureKeyMap();
        for (std::uint8_t vk : m_vksOfKeycode[code]) m_pressedSince.set(vk);
    }
    m_keycodeDown.set(code, down);
}

void X11InputOps::OnRawButton(int button, bool down) {
    if (button < 0 || button >= static_cast<int>(m_buttonDown.size())) return;
    const auto index = static_cast<std::size_t>(button);
    if (down && !m_buttonDown.test(index)) {
        if (const int vk = VirtualKeyOfButton(button); vk != 0) {
            m_pressedSince.set(static_cast<std::size_t>(vk));
        }
        // Raw events carry no screen position. The connection is read as soon
        // as it becomes readable, so asking now finds the pointer where the
        // press happened, not where it went in the poll's 50 ms since.
        if (button == 1 && QueryPointer(m_leftPressPos)) m_leftPressSeen = true;
    }
    m_buttonDown.set(index, down);
}

void X11InputOps::EnsureKeyMap() {
    if (!m_mapStale && m_xkb) return;
    XkbDescPtr fresh = XkbGetMap(m_display, XkbAllClientInfoMask, XkbUseCoreKbd);
    if (!fresh) return;  // keep the old map; ask again next time
    if (m_xkb) XkbFreeKeyboard(m_xkb, 0, True);
    m_xkb = fresh;
    m_mapStale = false;
    m_indexGroup = -1;

    for (auto& vks : m_vksOfKeycode) vks.clear();
    for (auto& codes : m_keycodesOfVk) codes.clear();
    for (int code = m_xkb->min_key_code; code <= m_xkb->max_key_code; ++code) {
        const auto keycode = static_cast<KeyCode>(code);
        if (XkbKeyNumGroups(m_xkb, keycode) < 1) continue;
        const int width = XkbKeyGroupWidth(m_xkb, keycode, 0);
        std::vector<std::uint8_t>& vks = m_vksOfKeycode[static_cast<std::size_t>(code)];
        for (int level = 0; level < std::min(width, 2); ++level) {
            const KeySym keysym = XkbKeySymEntry(m_xkb, keycode, level, 0);
            for (std::uint8_t vk : VirtualKeysForKeysym(keysym, level == 1)) {
                if (std::find(vks.begin(), vks.end(), vk) == vks.end()) vks.push_back(vk);
            }
        }
        for (std::uint8_t vk : vks) m_keycodesOfVk[vk].push_back(static_cast<std::uint8_t>(code));
    }
}

void X11InputOps::BuildKeyIndex(int group) {
    m_keyIndex.clear();
    m_indexGroup = group;
    if (!m_xkb) return;
    // Unshifted places first, so a symbol on both levels is typed without Shift.
    for (const bool shift : {false, true}) {
        const unsigned int mods = XkbBuildCoreState(shift ? ShiftMask : 0, group);
        for (int code = m_xkb->min_key_code; code <= m_xkb->max_key_code; ++code) {
            unsigned int modsUsed = 0;
            KeySym keysym = NoSymbol;
            if (!XkbTranslateKeyCode(m_xkb, static_cast<KeyCode>(code), mods, &modsUsed, &keysym) ||
                keysym == NoSymbol) {
                continue;
            }
            m_keyIndex.try_emplace(keysym, KeyPlace{static_cast<std::uint8_t>(code), shift});
        }
    }
}

bool X11InputOps::FindKey(unsigned long keysym, KeyPlace& place) {
    for (SpareBinding& binding : m_spareBindings) {
        if (binding.keysym == keysym) {
            binding.lastUse = ++m_useCounter;
            place = {binding.keycode, false};
            return true;
        }
    }
    if (auto it = m_keyIndex.find(keysym); it != m_keyIndex.end()) {
        place = it->second;
        return true;
    }
    return BindSpare(keysym, place);
}

bool X11InputOps::BindSpare(unsigned long keysym, KeyPlace& place) {
    if (!m_xkb) return false;
    int spare = -1;
    for (int code = m_xkb->max_key_code; code >= m_xkb->min_key_code && spare < 0; --code) {
        const auto keycode = static_cast<KeyCode>(code);
        const bool taken = std::any_of(m_spareBindings.begin(), m_spareBindings.end(),
                                       [&](const SpareBinding& b) { return b.keycode == code; });
        if (taken) continue;
        const int count = XkbKeyNumSyms(m_xkb, keycode);
        const KeySym* syms = XkbKeySymsPtr(m_xkb, keycode);
        const bool empty = std::all_of(syms, syms + count, [](KeySym s) { return s == NoSymbol; });
        if (empty) spare = code;
    }
    SpareBinding* binding = nullptr;
    if (spare >= 0) {
        m_spareBindings.push_back({static_cast<std::uint8_t>(spare), keysym, 0});
        binding = &m_spareBindings.back();
    } else if (!m_spareBindings.empty()) {
        // Every spare code is taken: reuse the one typed longest ago, once the
        // server has delivered its keys and the target has had a moment to read them.
        binding =
            &*std::min_element(m_spareBindings.begin(), m_spareBindings.end(),
                               [](const SpareBinding& a, const SpareBinding& b) { return a.lastUse < b.lastUse; });
        XSync(m_display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        binding->keysym = keysym;
    } else {
        return false;
    }
    KeySym syms[2] = {keysym, keysym};
    XChangeKeyboardMapping(m_display, binding->keycode, 2, syms, 1);
    binding->lastUse = ++m_useCounter;
    place = {binding->keycode, false};
    return true;
}

bool X11InputOps::PressKey(std::uint8_t keycode, bool down) {
    return XTestFakeKeyEvent(m_display, keycode, down ? True : False, CurrentTime) != 0;
}

bool X11InputOps::SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) {
    RestoreSpareKeysWhenDue();
    DrainEvents(true);
    EnsureKeyMap();
    XkbStateRec state{};
    const int group = XkbGetState(m_display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
    if (group != m_indexGroup) BuildKeyIndex(group);

    auto modifierCode = [&](std::initializer_list<KeySym> keysyms) -> int {
        for (KeySym keysym : keysyms) {
            if (auto it = m_keyIndex.find(keysym); it != m_keyIndex.end() && !it->second.shift) {
                return it->second.keycode;
            }
        }
        return -1;
    };
    const int shiftCode = modifierCode({XK_Shift_L, XK_Shift_R});
    const int controlCode = modifierCode({XK_Control_L, XK_Control_R});
    const int altCode = modifierCode({XK_Alt_L, XK_Meta_L, XK_Alt_R});

    bool ok = true;
    for (const KeyStroke& stroke : strokes) {
        const KeySym keysym =
            stroke.key == NamedKey::None ? KeysymForCharacter(stroke.character) : KeysymForNamedKey(stroke.key);
        KeyPlace place;
        if (keysym == NoSymbol || !FindKey(keysym, place)) {
            ok = false;
            continue;
        }
        std::vector<std::uint8_t> held;
        auto hold = [&](bool wanted, int code) {
            if (!wanted) return;
            if (code < 0) {
                ok = false;
                return;
            }
            ok = PressKey(static_cast<std::uint8_t>(code), true) && ok;
            held.push_back(static_cast<std::uint8_t>(code));
        };
        hold(stroke.control, controlCode);
        hold(stroke.alt, altCode);
        hold(stroke.shift || place.shift, shiftCode);
        ok = PressKey(place.keycode, true) && ok;
        ok = PressKey(place.keycode, false) && ok;
        for (auto it = held.rbegin(); it != held.rend(); ++it) ok = PressKey(*it, false) && ok;
    }
    if (!m_spareBindings.empty()) m_restoreDue = std::chrono::steady_clock::now() + kSpareKeyHold;
    return Finish(wait) && ok;
}

void X11InputOps::RestoreSpareKeys() {
    if (m_spareBindings.empty()) return;
    for (const SpareBinding& binding : m_spareBindings) {
        KeySym none[1] = {NoSymbol};
        XChangeKeyboardMapping(m_display, binding.keycode, 1, none, 1);
    }
    m_spareBindings.clear();
    m_mapStale = true;
    XFlush(m_display);
}

void X11InputOps::RestoreSpareKeysWhenDue() {
    if (!m_spareBindings.empty() && std::chrono::steady_clock::now() >= m_restoreDue) {
        RestoreSpareKeys();
    }
}

bool X11InputOps::Finish(bool wait) {
    const std::uint64_t errorsBefore = m_errors;
    if (wait) {
        XSync(m_display, False);
        return m_errors == errorsBefore;
    }
    XFlush(m_display);
    return true;
}

int X11InputOps::ConnectionFd() const { return ConnectionNumber(m_display); }

}  // namespace tapwell
