#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/InputOps.h"
#include "engine/InputRecorder.h"

struct _XDisplay;
union _XEvent;

namespace tapwell {

class X11KeyboardMap;

// Global key and button state, as Windows' GetAsyncKeyState gives it, from
// XInput2 raw events on the root window: the server sends them whichever
// program has the focus, so a tap between two polls is still seen. Reads the
// connection's events; the keyboard map's change notices go to the map.
class X11KeyState {
public:
    X11KeyState(_XDisplay* display, unsigned long root, int xiOpcode, int xkbEventBase, X11KeyboardMap& keyMap);

    // Asks for the raw key and button events and the map's change notices,
    // and takes the keys already down as down.
    void Listen();
    // Stops or starts the raw button events. A burst of our own clicks
    // would otherwise come back as two events a click, to be read and
    // dropped: that halves the rate the server takes the clicks at.
    void ListenToButtons(bool listen);
    // Buttons already down at the start (a core button mask) count as down.
    void NoteButtonsDown(unsigned int buttonMask);
    // Handles every event waiting on the connection.
    void ReadPendingEvents();

    // Bit 15 while the virtual key is down, bit 0 if it went down since the
    // previous query of it (which this query clears). 0 outside 0..255.
    std::uint16_t Query(int virtualKey);
    // Where the left button last went down; nothing before the first press seen.
    std::optional<ScreenPoint> LeftPressPos() const;

    // Recording: left and right presses and typed keys from now on are kept,
    // timed from `serverTime` (the server's milliseconds).
    void StartRecording(unsigned long serverTime);
    void StopRecording();
    std::vector<RecordedInput> TakeRecorded();
    // Called with each click recorded, its place known, before it is kept.
    void SetClickHeard(std::function<void(RecordedInput&)> heard) { m_clickHeard = std::move(heard); }

private:
    void HandleEvent(_XEvent& event);
    void OnRawKey(int keycode, bool down, unsigned long time = 0);
    void OnRawButton(int button, bool down, unsigned long time = 0);
    void RecordKey(int keycode, unsigned long time);
    Milliseconds SinceRecordingStart(unsigned long time) const;
    void SelectRawEvents(bool buttons);
    // Rebuilds the tables between key codes and virtual keys for a new map.
    void EnsureTables();

    _XDisplay* m_display;
    unsigned long m_root;
    int m_xiOpcode;
    int m_xkbEventBase;
    X11KeyboardMap& m_keyMap;

    std::uint64_t m_tablesGeneration = 0;  // the map generation the tables are of
    std::array<std::vector<std::uint8_t>, 256> m_vksOfKeycode{};
    std::array<std::vector<std::uint8_t>, 256> m_keycodesOfVk{};

    std::bitset<256> m_keycodeDown;
    std::bitset<32> m_buttonDown;
    std::bitset<256> m_pressedSince;  // by virtual key
    ScreenPoint m_leftPressPos;
    bool m_leftPressSeen = false;
    bool m_leftPressToLocate = false;  // a left press was read; its place is asked for after the read

    bool m_recording = false;
    unsigned long m_recordingStart = 0;
    std::vector<RecordedInput> m_recorded;
    std::function<void(RecordedInput&)> m_clickHeard;
    // The locks (Caps Lock, Num Lock) and layout group as the keys read so far
    // left them: the server's state when read is already past them.
    unsigned int m_lockedMods = 0;
    unsigned int m_group = 0;
};

}  // namespace tapwell
