#pragma once

#include <chrono>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/KeyStroke.h"

struct _XDisplay;
struct _XkbDesc;

namespace tapwell {

class X11KeyboardMap;

// Types key strokes through XTest: finds the key code (and Shift) of each
// symbol in the current keyboard group, holds the modifiers a stroke asks
// for, and binds a character the keyboard lacks to a spare key code for as
// long as it is needed.
class X11Typist {
public:
    // A character missing from the keyboard map is bound to a spare key code
    // while it is typed. The binding stays this long after the last typing, so
    // that programs which look the key up late still find the character, and
    // is then removed at the next call (or when the connection closes).
    static constexpr std::chrono::milliseconds kSpareKeyHold{1000};

    X11Typist(_XDisplay* display, X11KeyboardMap& keyMap);
    X11Typist(const X11Typist&) = delete;
    X11Typist& operator=(const X11Typist&) = delete;

    // Queues the presses and releases of every stroke; the caller flushes or
    // syncs. False when a stroke could not be typed (the others still are).
    bool Type(const std::vector<KeyStroke>& strokes);
    // Gives the spare key codes back their empty map. The owner calls it
    // before the connection closes.
    void RestoreSpareKeys();
    void RestoreSpareKeysWhenDue();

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

    void BuildKeyIndex(_XkbDesc* xkb, int group);
    bool FindKey(_XkbDesc* xkb, unsigned long keysym, KeyPlace& place);
    bool BindSpare(_XkbDesc* xkb, unsigned long keysym, KeyPlace& place);
    bool PressKey(std::uint8_t keycode, bool down);

    _XDisplay* m_display;
    X11KeyboardMap& m_keyMap;

    // Symbol -> place in one keyboard group, of one generation of the map.
    std::unordered_map<unsigned long, KeyPlace> m_keyIndex;
    int m_indexGroup = -1;
    std::uint64_t m_indexGeneration = 0;

    std::vector<SpareBinding> m_spareBindings;
    std::uint64_t m_useCounter = 0;
    SteadyTime m_restoreDue{};
};

}  // namespace tapwell
