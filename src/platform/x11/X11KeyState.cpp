#include "platform/x11/X11KeyState.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#undef None  // X.h's None would turn NamedKey::None into NamedKey::0L

#include <algorithm>
#include <utility>

#include "platform/x11/X11KeyTable.h"
#include "platform/x11/X11KeyboardMap.h"
#include "platform/x11/X11Pointer.h"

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

}  // namespace

X11KeyState::X11KeyState(_XDisplay* display, unsigned long root, int xiOpcode, int xkbEventBase, X11KeyboardMap& keyMap)
    : m_display(display), m_root(root), m_xiOpcode(xiOpcode), m_xkbEventBase(xkbEventBase), m_keyMap(keyMap) {}

void X11KeyState::SelectRawEvents(bool buttons) {
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_RawKeyPress);
    XISetMask(mask, XI_RawKeyRelease);
    if (buttons) {
        XISetMask(mask, XI_RawButtonPress);
        XISetMask(mask, XI_RawButtonRelease);
    }
    // Motion carries no state of ours, but its arrival wakes the polls that
    // sleep while the desktop is quiet (the live read-out among them).
    XISetMask(mask, XI_RawMotion);
    XIEventMask eventMask{};
    eventMask.deviceid = XIAllMasterDevices;
    eventMask.mask_len = sizeof mask;
    eventMask.mask = mask;
    XISelectEvents(m_display, m_root, &eventMask, 1);
}

void X11KeyState::Listen() {
    SelectRawEvents(true);
    const unsigned long xkbEvents = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
    XkbSelectEvents(m_display, XkbUseCoreKbd, xkbEvents, xkbEvents);

    char keys[32] = {};
    XQueryKeymap(m_display, keys);
    for (int code = 0; code < 256; ++code) {
        if (keys[code / 8] & (1 << (code % 8))) m_keycodeDown.set(static_cast<std::size_t>(code));
    }
}

void X11KeyState::ListenToButtons(bool listen) {
    SelectRawEvents(listen);
    if (!listen) return;
    // What went on while nobody listened: a button found down that was up
    // counts as pressed (at the pointer now), one found up is up.
    ScreenPoint at;
    unsigned int buttonMask = 0;
    if (!QueryRootPointer(m_display, m_root, at, &buttonMask)) return;
    constexpr std::pair<int, unsigned int> kCoreButtons[] = {{1, Button1Mask}, {2, Button2Mask}, {3, Button3Mask}};
    for (const auto& [button, bit] : kCoreButtons) {
        const bool down = (buttonMask & bit) != 0;
        if (down && !m_buttonDown.test(static_cast<std::size_t>(button))) {
            OnRawButton(button, true);
            if (button == 1) {
                m_leftPressToLocate = false;
                m_leftPressPos = at;
                m_leftPressSeen = true;
            }
        } else if (!down) {
            m_buttonDown.reset(static_cast<std::size_t>(button));
        }
    }
}

void X11KeyState::NoteButtonsDown(unsigned int buttonMask) {
    if (buttonMask & Button1Mask) m_buttonDown.set(1);
    if (buttonMask & Button2Mask) m_buttonDown.set(2);
    if (buttonMask & Button3Mask) m_buttonDown.set(3);
}

std::uint16_t X11KeyState::Query(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    EnsureTables();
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

std::optional<ScreenPoint> X11KeyState::LeftPressPos() const {
    if (!m_leftPressSeen) return std::nullopt;
    return m_leftPressPos;
}

void X11KeyState::ReadPendingEvents() {
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        HandleEvent(event);
    }
    // Raw events carry no screen position. The connection is read as soon as
    // it becomes readable, so asking now finds the pointer where the press
    // happened, not where it went in the poll's 50 ms since. Once for all the
    // presses read: the server answers with where the pointer is now either
    // way, and a burst of our own clicks then costs one question a read, not
    // one a click.
    if (m_leftPressToLocate) {
        m_leftPressToLocate = false;
        if (QueryRootPointer(m_display, m_root, m_leftPressPos)) m_leftPressSeen = true;
    }
}

void X11KeyState::StartRecording(unsigned long serverTime) {
    m_recording = true;
    m_recordingStart = serverTime;
    m_recorded.clear();
    XkbStateRec server{};
    if (XkbGetState(m_display, XkbUseCoreKbd, &server) == Success) {
        m_lockedMods = server.locked_mods;
        m_group = server.locked_group;
    }
}

void X11KeyState::StopRecording() {
    m_recording = false;
    m_recorded.clear();
}

std::vector<RecordedInput> X11KeyState::TakeRecorded() { return std::exchange(m_recorded, {}); }

Milliseconds X11KeyState::SinceRecordingStart(unsigned long time) const {
    // Server time is 32-bit milliseconds that wrap; an event stamped just
    // before the start counts as at the start.
    const auto since = static_cast<std::int32_t>(static_cast<std::uint32_t>(time - m_recordingStart));
    return Milliseconds(since < 0 ? 0 : since);
}

void X11KeyState::RecordKey(int keycode, unsigned long time) {
    XkbDescPtr xkb = m_keyMap.Current();
    if (!xkb || !xkb->map || !xkb->map->modmap) return;
    // Raw events carry no modifier state: the modifiers of the keys held
    // down, and the server's locks (Caps Lock, Num Lock) and layout group.
    unsigned int mods = 0;
    for (int code = 0; code < 256; ++code) {
        if (code != keycode && m_keycodeDown.test(static_cast<std::size_t>(code)) && code >= xkb->min_key_code &&
            code <= xkb->max_key_code)
            mods |= xkb->map->modmap[code];
    }
    // A lock key toggles its modifier for the keys after it, as the server does.
    const auto code = static_cast<KeyCode>(keycode);
    const KeySym base = XkbKeyNumGroups(xkb, code) > 0 ? XkbKeySymEntry(xkb, code, 0, 0) : NoSymbol;
    if (base == XK_Caps_Lock) m_lockedMods ^= LockMask;
    if (base == XK_Num_Lock && keycode >= xkb->min_key_code && keycode <= xkb->max_key_code)
        m_lockedMods ^= xkb->map->modmap[keycode];
    mods |= m_lockedMods;
    unsigned int consumed = 0;
    KeySym keysym = NoSymbol;
    if (!XkbTranslateKeyCode(xkb, static_cast<KeyCode>(keycode), XkbBuildCoreState(mods, m_group), &consumed, &keysym))
        return;
    const std::optional<KeyStroke> stroke =
        StrokeForKeysym(keysym, (mods & ShiftMask) != 0, (mods & ControlMask) != 0, (mods & Mod1Mask) != 0);
    if (!stroke) return;
    RecordedInput key;
    key.kind = RecordedInput::Kind::Key;
    key.stroke = *stroke;
    key.sinceStart = SinceRecordingStart(time);
    m_recorded.push_back(key);
}

void X11KeyState::HandleEvent(XEvent& event) {
    if (event.type == GenericEvent && event.xcookie.extension == m_xiOpcode) {
        if (!XGetEventData(m_display, &event.xcookie)) return;
        const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
        switch (event.xcookie.evtype) {
            case XI_RawKeyPress: OnRawKey(raw->detail, true, raw->time); break;
            case XI_RawKeyRelease: OnRawKey(raw->detail, false, raw->time); break;
            case XI_RawButtonPress: OnRawButton(raw->detail, true, raw->time); break;
            case XI_RawButtonRelease: OnRawButton(raw->detail, false, raw->time); break;
            default: break;
        }
        XFreeEventData(m_display, &event.xcookie);
    } else if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        if (event.xmapping.request == MappingKeyboard) m_keyMap.MarkStale();
    } else if (event.type == m_xkbEventBase) {
        m_keyMap.MarkStale();
    }
}

void X11KeyState::OnRawKey(int keycode, bool down, unsigned long time) {
    if (keycode < 0 || keycode > 255) return;
    const auto code = static_cast<std::size_t>(keycode);
    // Only a change from up to down is a press: auto-repeat must not count again.
    if (down && !m_keycodeDown.test(code)) {
        EnsureTables();
        for (std::uint8_t vk : m_vksOfKeycode[code]) m_pressedSince.set(vk);
        // The modifiers are those down before this key: its own state is set below.
        if (m_recording) RecordKey(keycode, time);
    }
    m_keycodeDown.set(code, down);
}

void X11KeyState::OnRawButton(int button, bool down, unsigned long time) {
    if (button < 0 || button >= static_cast<int>(m_buttonDown.size())) return;
    const auto index = static_cast<std::size_t>(button);
    if (down && !m_buttonDown.test(index)) {
        if (m_recording && (button == 1 || button == 3)) {
            RecordedInput click;
            click.kind = RecordedInput::Kind::Click;
            click.button = button == 1 ? ClickButton::Left : ClickButton::Right;
            click.sinceStart = SinceRecordingStart(time);
            // Asked at once, not after the whole read: the pointer may have
            // moved on to a later press's place by then.
            QueryRootPointer(m_display, m_root, click.at);
            if (m_clickHeard) m_clickHeard(click);
            m_recorded.push_back(std::move(click));
        }
        if (const int vk = VirtualKeyOfButton(button); vk != 0) {
            m_pressedSince.set(static_cast<std::size_t>(vk));
        }
        if (button == 1) m_leftPressToLocate = true;
    }
    m_buttonDown.set(index, down);
}

void X11KeyState::EnsureTables() {
    XkbDescPtr xkb = m_keyMap.Current();
    if (!xkb || m_keyMap.Generation() == m_tablesGeneration) return;
    m_tablesGeneration = m_keyMap.Generation();

    for (auto& vks : m_vksOfKeycode) vks.clear();
    for (auto& codes : m_keycodesOfVk) codes.clear();
    for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
        const auto keycode = static_cast<KeyCode>(code);
        if (XkbKeyNumGroups(xkb, keycode) < 1) continue;
        const int width = XkbKeyGroupWidth(xkb, keycode, 0);
        std::vector<std::uint8_t>& vks = m_vksOfKeycode[static_cast<std::size_t>(code)];
        for (int level = 0; level < std::min(width, 2); ++level) {
            const KeySym keysym = XkbKeySymEntry(xkb, keycode, level, 0);
            for (std::uint8_t vk : VirtualKeysForKeysym(keysym, level == 1)) {
                if (std::find(vks.begin(), vks.end(), vk) == vks.end()) vks.push_back(vk);
            }
        }
        for (std::uint8_t vk : vks) m_keycodesOfVk[vk].push_back(static_cast<std::uint8_t>(code));
    }
}

}  // namespace tapwell
