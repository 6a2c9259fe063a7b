#pragma once

#include <functional>

#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/InputOps.h"

// Xlib's own names; its header stays out of ours because its macros (None,
// Bool, KeyPress, ...) clash with Qt's.
struct _XDisplay;
struct _XkbDesc;
union _XEvent;

namespace tapwell {

// The real desktop on X11, on a connection of its own. Pointer moves, clicks
// and keys go through XTest; key and button state comes from XInput2 raw
// events on the root window, which the server sends whichever program has the
// focus, so a tap between two polls is still seen.
class X11InputOps final : public InputOps {
public:
    // A character missing from the keyboard map is bound to a spare key code
    // while it is typed. The binding stays this long after the last typing, so
    // that programs which look the key up late still find the character, and
    // is then removed at the next call (or when this object goes).
    static constexpr std::chrono::milliseconds kSpareKeyHold{1000};

    // Connects to the display (nullptr: $DISPLAY). Nothing and a sentence for
    // the user in `problem` when there is no display or it lacks XTEST,
    // XInput 2 or XKEYBOARD.
    static std::unique_ptr<X11InputOps> Open(const char* displayName, std::string& problem);

    // The connection's socket: readable when key or button events wait, so an
    // event loop can react to a key at once instead of at the next poll.
    int ConnectionFd() const;
    // Called when a round trip has left events waiting in the connection's
    // queue: the socket is then no longer readable, so a watcher of it would
    // not see them until more input comes.
    void SetEventsQueuedListener(std::function<void()> listener) { m_onQueued = std::move(listener); }

    ~X11InputOps() override;
    X11InputOps(const X11InputOps&) = delete;
    X11InputOps& operator=(const X11InputOps&) = delete;

    ScreenPoint GetCursorPos() override;
    bool SetCursorPos(std::int32_t x, std::int32_t y) override;
    bool ClickLeft() override;
    bool ClickRight() override;
    bool MoveAbsolute(std::int32_t nx, std::int32_t ny) override;
    ScreenSize GetScreenSize() override;
    std::uint16_t GetAsyncKeyState(int virtualKey) override;
    ScreenPoint GetLeftPressPos() override;
    bool SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) override;

private:
    using SteadyTime = std::chrono::steady_clock::time_point;

    // Where a keysym sits on the keyboard: its key code and whether Shift reaches it.
    struct KeyPlace {
        std::uint8_t keycode = 0;
        bool shift = false;
    };
    // A character bound for the time being to a key code that had no symbols.
    struct SpareBinding {
        std::uint8_t keycode = 0;
        unsigned long keysym = 0;
        std::uint64_t lastUse = 0;
    };

    X11InputOps(_XDisplay* display, int xiOpcode, int xkbEventBase);

    // The pointer on this screen (and the buttons held); false when it is on another.
    bool QueryPointer(ScreenPoint& at, unsigned int* buttons = nullptr);
    void DrainEvents(bool force);
    void HandleEvent(_XEvent& event);
    void OnRawKey(int keycode, bool down);
    void OnRawButton(int button, bool down);
    void EnsureKeyMap();
    void BuildKeyIndex(int group);
    bool FindKey(unsigned long keysym, KeyPlace& place);
    bool BindSpare(unsigned long keysym, KeyPlace& place);
    bool PressKey(std::uint8_t keycode, bool down);
    void RestoreSpareKeys();
    void RestoreSpareKeysWhenDue();
    bool ClickButton(unsigned int button);
    bool Finish(bool wait);

    void NotifyIfQueued();

    _XDisplay* m_display;
    std::function<void()> m_onQueued;
    int m_xiOpcode;
    int m_xkbEventBase;
    unsigned long m_root = 0;
    int m_screen = 0;
    ScreenPoint m_lastPos;
    ScreenPoint m_leftPressPos;
    bool m_leftPressSeen = false;
    std::uint64_t m_errors = 0;  // X errors reported for this connection

    // Key map: refreshed when the server says it changed.
    _XkbDesc* m_xkb = nullptr;
    bool m_mapStale = true;
    std::array<std::vector<std::uint8_t>, 256> m_vksOfKeycode{};
    std::array<std::vector<std::uint8_t>, 256> m_keycodesOfVk{};
    std::unordered_map<unsigned long, KeyPlace> m_keyIndex;
    int m_indexGroup = -1;

    // Global key state from raw events.
    std::bitset<256> m_keycodeDown;
    std::bitset<32> m_buttonDown;
    std::bitset<256> m_pressedSince;
    SteadyTime m_lastDrain{};

    std::vector<SpareBinding> m_spareBindings;
    std::uint64_t m_useCounter = 0;
    SteadyTime m_restoreDue{};
};

}  // namespace tapwell
