/*
 * Plays a desktop in memory, with a pointer, keys, a screen size and a log. The program's side,
 * such as SetCursorPos and ClickLeft, asks Fails whether the operation is to fail, logs the
 * attempt, and returns before moving the pointer or counting a click if it is. The user's side,
 * such as MoveUserPointer and PressKey, changes the same pointer and key state without that
 * question. Tests of a key or the pointer therefore see both sides mixed.
 */
#include "platform/fake/FakeDesktop.h"

#include "common/TextEncoding.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace tapwell {
namespace {

const char* KeyName(NamedKey key) {
    switch (key) {
        case NamedKey::None: return "";
        case NamedKey::Backspace: return "Backspace";
        case NamedKey::Break: return "Break";
        case NamedKey::CapsLock: return "CapsLock";
        case NamedKey::Delete: return "Delete";
        case NamedKey::Down: return "Down";
        case NamedKey::End: return "End";
        case NamedKey::Enter: return "Enter";
        case NamedKey::Escape: return "Escape";
        case NamedKey::Help: return "Help";
        case NamedKey::Home: return "Home";
        case NamedKey::Insert: return "Insert";
        case NamedKey::Left: return "Left";
        case NamedKey::NumLock: return "NumLock";
        case NamedKey::PageDown: return "PageDown";
        case NamedKey::PageUp: return "PageUp";
        case NamedKey::PrintScreen: return "PrintScreen";
        case NamedKey::Right: return "Right";
        case NamedKey::ScrollLock: return "ScrollLock";
        case NamedKey::Tab: return "Tab";
        case NamedKey::Up: return "Up";
        case NamedKey::F1: return "F1";
        case NamedKey::F2: return "F2";
        case NamedKey::F3: return "F3";
        case NamedKey::F4: return "F4";
        case NamedKey::F5: return "F5";
        case NamedKey::F6: return "F6";
        case NamedKey::F7: return "F7";
        case NamedKey::F8: return "F8";
        case NamedKey::F9: return "F9";
        case NamedKey::F10: return "F10";
        case NamedKey::F11: return "F11";
        case NamedKey::F12: return "F12";
        case NamedKey::F13: return "F13";
        case NamedKey::F14: return "F14";
        case NamedKey::F15: return "F15";
        case NamedKey::F16: return "F16";
        case NamedKey::NumpadAdd: return "NumpadAdd";
        case NamedKey::NumpadSubtract: return "NumpadSubtract";
        case NamedKey::NumpadMultiply: return "NumpadMultiply";
        case NamedKey::NumpadDivide: return "NumpadDivide";
    }
    // Reached by a value without a case above; leaving out a default lets a compiler warn about a
    // key that was forgotten.
    return "?";
}

// Guards the indexing of m_down and m_pressedSinceQuery.
bool ValidKey(int virtualKey) { return virtualKey >= 0 && virtualKey < 256; }

std::int32_t ClampAxis(std::int64_t v, std::int32_t size) {
    // std::clamp needs a low bound no higher than the high one, and a size of 0 would make the
    // high one -1. For size 800, -5 becomes 0 and 900 becomes 799.
    if (size <= 0) return 0;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, size - 1));
}

}  // namespace

// Writes the modifiers first, then the key: Shift with F5 gives "+{F5}", Control with a gives
// "^a", and character 7 gives "{U+0007}". A named key wins over the character.
std::string FakeDesktop::DescribeStroke(const KeyStroke& stroke) {
    std::string text;
    if (stroke.shift) text += '+';
    if (stroke.control) text += '^';
    if (stroke.alt) text += '%';
    if (stroke.key != NamedKey::None) {
        text += '{';
        text += KeyName(stroke.key);
        text += '}';
    } else if (stroke.character == U' ') {
        text += "{Space}";
    } else if (stroke.character < 0x20 || stroke.character == 0x7F) {
        char code[16];
        std::snprintf(code, sizeof code, "{U+%04X}", static_cast<unsigned>(stroke.character));
        text += code;
    } else {
        AppendUtf8(text, stroke.character);
    }
    return text;
}

std::string FakeDesktop::Point(ScreenPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

std::string FakeDesktop::Hex(int virtualKey) {
    // "0x", two digits and the ending null take 5 of the 8 bytes for a code below 256.
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(virtualKey));
    return text;
}

void FakeDesktop::Record(std::string entry, bool failed) {
    if (!m_keepRecords) return;
    if (failed) entry += " failed";
    m_log.push_back(std::move(entry));
}

ScreenPoint FakeDesktop::Clamp(std::int32_t x, std::int32_t y) const {
    return {ClampAxis(x, m_screen.width), ClampAxis(y, m_screen.height)};
}

ScreenPoint FakeDesktop::GetCursorPos() {
    // A failed query repeats the last position reported and leaves it unchanged.
    if (Fails(FakeInputOp::GetCursorPos)) return m_lastReported;
    // While hidden, the pointer is reported where the program last put it. After SetCursorPos(10,
    // 10) and MoveUserPointer(50, 50) the answer is still 10,10.
    if (m_pointerHidden) return m_lastReported = m_placedByProgram;
    m_lastReported = m_pointer;
    return m_pointer;
}

// With no left press recorded, this follows GetCursorPos, including its failure and hidden cases.
ScreenPoint FakeDesktop::GetLeftPressPos() { return m_leftPress ? *m_leftPress : GetCursorPos(); }

bool FakeDesktop::SetCursorPos(std::int32_t x, std::int32_t y) {
    m_moveHeld = false;
    bool failed = Fails(FakeInputOp::SetCursorPos);
    // Logs the point asked for, while the pointer lands on the clamped one: on an 800 by 600
    // screen, 900,10 is logged and the pointer goes to 799,10.
    Record("set " + Point({x, y}), failed);
    if (failed) return false;
    m_pointer = m_placedByProgram = Clamp(x, y);
    return true;
}

std::optional<ScreenPoint> FakeDesktop::PointerForCapture() {
    ++m_captureQueries;
    if (Fails(FakeInputOp::PointerForCapture)) return std::nullopt;
    // A capture finds the real pointer even when it is hidden, and GetCursorPos reports that point
    // from then on.
    if (m_pointerHidden) return m_placedByProgram = m_pointer;
    return GetCursorPos();
}

bool FakeDesktop::SetCursorPosForClick(std::int32_t x, std::int32_t y) {
    // SetCursorPos clears m_moveHeld, so the mark can only be set after it returns; a failed move
    // is not held.
    m_moveHeld = SetCursorPos(x, y);
    return m_moveHeld;
}

bool FakeDesktop::SendHeldInput() {
    m_moveHeld = false;
    return true;
}

bool FakeDesktop::ClickLeft() {
    m_moveHeld = false;
    bool failed = Fails(FakeInputOp::ClickLeft);
    Record("left " + Point(m_pointer), failed);
    if (failed) return false;
    ++m_leftClicks;
    // BeginClickBurst adds the burst before it sets m_inBurst, so back() has an entry here.
    if (m_inBurst) ++m_bursts.back().clicks;
    m_pressedSinceQuery[kVkLButton] = true;
    m_leftPress = m_pointer;  // the desktop sees the program's own presses too
    // When focus comes late, FocusFollowedClick answers false until HandFocusOver clears this.
    m_focusPending = m_focusComesLate;
    return true;
}

bool FakeDesktop::ClickRight() {
    m_moveHeld = false;
    bool failed = Fails(FakeInputOp::ClickRight);
    Record("right " + Point(m_pointer), failed);
    if (failed) return false;
    ++m_rightClicks;
    if (m_inBurst) ++m_bursts.back().clicks;
    m_pressedSinceQuery[kVkRButton] = true;
    m_focusPending = m_focusComesLate;
    return true;
}

bool FakeDesktop::FocusFollowedClick() {
    ++m_focusQueries;
    return !m_focusPending;
}

void FakeDesktop::HandFocusOver() {
    // Tests and clears in one step, so a second call logs nothing.
    if (!std::exchange(m_focusPending, false)) return;
    Record("focus " + Point(m_pointer), false);
}

void FakeDesktop::BeginClickBurst() {
    // Without records only the burst under way is kept.
    if (!m_keepRecords) m_bursts.clear();
    m_bursts.push_back({});
    m_inBurst = true;
}

void FakeDesktop::EndClickBurst() {
    // An end without a burst under way is ignored.
    if (!m_inBurst) return;
    m_bursts.back().ended = true;
    m_inBurst = false;
}

// Unlike SetCursorPos, this logs the clamped pixel it arrives at. With a width of 1920, nx 32768
// gives 32768 * 1920 / 65536 = 960. The product is 64 bits wide so that large inputs do not
// overflow before clamping.
bool FakeDesktop::MoveAbsolute(std::int32_t nx, std::int32_t ny) {
    // The desktop spreads 65536 normalised steps over the screen's pixels.
    ScreenPoint target{ClampAxis(static_cast<std::int64_t>(nx) * m_screen.width / 65536, m_screen.width),
                       ClampAxis(static_cast<std::int64_t>(ny) * m_screen.height / 65536, m_screen.height)};
    m_moveHeld = false;
    bool failed = Fails(FakeInputOp::MoveAbsolute);
    Record("move " + Point(target), failed);
    if (failed) return false;
    m_pointer = m_placedByProgram = target;
    if (m_keepRecords) m_normalisedMoves.push_back({nx, ny});
    return true;
}

ScreenSize FakeDesktop::GetScreenSize() {
    if (Fails(FakeInputOp::GetScreenSize)) return {0, 0};
    return m_screen;
}

// Reading uses up the pressed-since mark: after TapKey the first query returns
// kKeyPressedSinceLastQuery and the second 0. A failed query returns before that, so the press is
// still there for the next one.
std::uint16_t FakeDesktop::GetAsyncKeyState(int virtualKey) {
    if (!ValidKey(virtualKey) || Fails(FakeInputOp::GetAsyncKeyState)) return 0;
    auto key = static_cast<std::size_t>(virtualKey);
    std::uint16_t state = 0;
    if (m_down[key]) state |= kKeyDownNow;
    if (m_pressedSinceQuery[key]) state |= kKeyPressedSinceLastQuery;
    m_pressedSinceQuery[key] = false;
    return state;
}

// Characters in m_missing are taken out before sending and do not appear in the log; those in
// m_untypable are logged as sent and reported afterwards. With b missing, the strokes a and b log
// "keys: a", return false and leave b for TakeUntypedStrokes. Named keys skip both checks.
bool FakeDesktop::SendKeyStrokes(const std::vector<KeyStroke>& given, bool wait) {
    std::vector<KeyStroke> strokes;
    strokes.reserve(given.size());
    bool allTyped = true;
    for (const KeyStroke& stroke : given) {
        if (stroke.key == NamedKey::None && m_missing.find(stroke.character) != std::u32string::npos) {
            m_untyped.push_back(stroke);
            allTyped = false;
        } else {
            strokes.push_back(stroke);
        }
    }
    std::string entry = wait ? "keys wait:" : "keys:";
    for (const KeyStroke& stroke : strokes) entry += " " + DescribeStroke(stroke);
    m_moveHeld = false;
    bool failed = Fails(FakeInputOp::SendKeyStrokes);
    Record(std::move(entry), failed);
    // Missing strokes are already in m_untyped at this point, but untypable ones are not added
    // when the send fails.
    if (failed) return false;
    if (m_keepRecords) m_sent.push_back({strokes, wait});
    for (const KeyStroke& stroke : strokes) {
        if (stroke.key == NamedKey::None && m_untypable.find(stroke.character) != std::u32string::npos) {
            m_untyped.push_back(stroke);
            allTyped = false;
        }
    }
    return allTyped;
}

// Untyped strokes pile up over several sends until this call empties the list.
std::vector<KeyStroke> FakeDesktop::TakeUntypedStrokes() { return std::exchange(m_untyped, {}); }

void FakeDesktop::SetScreenSize(std::int32_t width, std::int32_t height) {
    m_screen = {width, height};
    // Pulls the pointer back inside when the screen shrinks.
    m_pointer = Clamp(m_pointer.x, m_pointer.y);
}

void FakeDesktop::SetFailing(FakeInputOp op, bool failing) {
    if (failing) {
        m_failing.insert(op);
    } else {
        m_failing.erase(op);
    }
}

void FakeDesktop::ClearFailures() { m_failing.clear(); }

void FakeDesktop::MoveUserPointer(std::int32_t x, std::int32_t y) {
    // m_placedByProgram stays as it was, which is what lets a hidden pointer differ from the
    // reported one.
    m_pointer = Clamp(x, y);
    Record("user move " + Point(m_pointer), false);
}

void FakeDesktop::PressKey(int virtualKey) {
    // A bad code throws here, whereas GetAsyncKeyState answers 0 and IsDown false.
    if (!ValidKey(virtualKey)) throw std::out_of_range("virtual-key code out of range");
    // Only a change from up to down sets the press position, so pressing again while held keeps
    // the first point.
    if (virtualKey == kVkLButton && !m_down[static_cast<std::size_t>(virtualKey)]) m_leftPress = m_pointer;
    m_down[static_cast<std::size_t>(virtualKey)] = true;
    m_pressedSinceQuery[static_cast<std::size_t>(virtualKey)] = true;
    Record("user down " + Hex(virtualKey), false);
}

void FakeDesktop::ReleaseKey(int virtualKey) {
    if (!ValidKey(virtualKey)) throw std::out_of_range("virtual-key code out of range");
    m_down[static_cast<std::size_t>(virtualKey)] = false;
    Record("user up " + Hex(virtualKey), false);
}

// The key ends up released, but its pressed-since mark stays for the next query to find.
void FakeDesktop::TapKey(int virtualKey) {
    PressKey(virtualKey);
    ReleaseKey(virtualKey);
}

// Leaves the pressed-since mark alone, so checking here does not hide a press from
// GetAsyncKeyState.
bool FakeDesktop::IsDown(int virtualKey) const {
    return ValidKey(virtualKey) && m_down[static_cast<std::size_t>(virtualKey)];
}

}  // namespace tapwell
