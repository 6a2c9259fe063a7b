/*
 * Types key strokes by sending fake key events through the XTest extension. Type turns each stroke
 * into a keysym, and FindKey finds a key for it among the spare bindings, then in an index built
 * from the keyboard map, and at last by having BindSpare put the symbol on an empty key code. The
 * index follows the map's generation and the layout group. Spare bindings outlive the call, so
 * RestoreSpareKeysWhenDue has to be called later to clear them once their hold time is over.
 */
#include "platform/x11/X11Typist.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#undef None  // X.h's None would turn NamedKey::None into NamedKey::0L

#include <algorithm>
#include <initializer_list>
#include <thread>

#include "platform/x11/X11KeyTable.h"
#include "platform/x11/X11KeyboardMap.h"

namespace tapwell {

X11Typist::X11Typist(_XDisplay* display, X11KeyboardMap& keyMap) : m_display(display), m_keyMap(keyMap) {}

// The group and generation are noted even without a map, so the empty index is rebuilt once a map
// has been fetched and the generation moves.
void X11Typist::BuildKeyIndex(_XkbDesc* xkb, int group) {
    m_keyIndex.clear();
    m_indexGroup = group;
    m_indexGeneration = m_keyMap.Generation();
    if (!xkb) return;
    // Unshifted places first, so a symbol on both levels is typed without Shift.
    for (const bool shift : {false, true}) {
        // The core state packs the group above the modifier bits: Shift in group 1 is 0x2001. Only
        // these two levels are indexed, so a symbol that needs another modifier goes to BindSpare.
        const unsigned int mods = XkbBuildCoreState(shift ? ShiftMask : 0, group);
        for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
            unsigned int modsUsed = 0;
            KeySym keysym = NoSymbol;
            if (!XkbTranslateKeyCode(xkb, static_cast<KeyCode>(code), mods, &modsUsed, &keysym) || keysym == NoSymbol) {
                continue;
            }
            // Keeps the first place found: no Shift before Shift, then the lowest key code.
            m_keyIndex.try_emplace(keysym, KeyPlace{static_cast<std::uint8_t>(code), shift});
        }
    }
}

bool X11Typist::FindKey(_XkbDesc* xkb, unsigned long keysym, KeyPlace& place) {
    // Bound keys are looked at first so that each use renews lastUse, by which BindSpare picks the
    // one to give up.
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
    return BindSpare(xkb, keysym, place);
}

bool X11Typist::BindSpare(_XkbDesc* xkb, unsigned long keysym, KeyPlace& place) {
    if (!xkb) return false;
    int spare = -1;
    for (int code = xkb->max_key_code; code >= xkb->min_key_code && spare < 0; --code) {
        const auto keycode = static_cast<KeyCode>(code);
        // The map in hand may predate our own bindings and still show their codes as empty.
        const bool taken = std::any_of(m_spareBindings.begin(), m_spareBindings.end(),
                                       [&](const SpareBinding& b) { return b.keycode == code; });
        if (taken) continue;
        const int count = XkbKeyNumSyms(xkb, keycode);
        const KeySym* syms = XkbKeySymsPtr(xkb, keycode);
        // A key with no symbols at all also passes, since all_of is true for an empty range.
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
    // The same symbol on both levels makes it come out whether or not Shift is held, so the place
    // needs no Shift.
    KeySym syms[2] = {keysym, keysym};
    XChangeKeyboardMapping(m_display, binding->keycode, 2, syms, 1);
    binding->lastUse = ++m_useCounter;
    place = {binding->keycode, false};
    return true;
}

bool X11Typist::PressKey(std::uint8_t keycode, bool down) {
    // The last argument is a delay in milliseconds; CurrentTime is 0, so there is none.
    return XTestFakeKeyEvent(m_display, keycode, down ? True : False, CurrentTime) != 0;
}

bool X11Typist::Type(const std::vector<KeyStroke>& strokes) {
    XkbDescPtr xkb = m_keyMap.Current();
    XkbStateRec state{};
    const int group = XkbGetState(m_display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
    // Key codes found for another layout group or an older map would type the wrong symbols.
    if (group != m_indexGroup || m_keyMap.Generation() != m_indexGeneration) BuildKeyIndex(xkb, group);

    auto modifierCode = [&](std::initializer_list<KeySym> keysyms) -> int {
        for (KeySym keysym : keysyms) {
            // A modifier found only on a shifted place is passed over, as pressing it would itself
            // need Shift.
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
        if (keysym == NoSymbol || !FindKey(xkb, keysym, place)) {
            // A stroke without a key is skipped and the rest are still typed; the result only
            // tells that something failed.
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
            // PressKey stands before && so that it runs even when ok is already false. The other
            // way round, one failure would also suppress the releases and leave keys down.
            ok = PressKey(static_cast<std::uint8_t>(code), true) && ok;
            held.push_back(static_cast<std::uint8_t>(code));
        };
        hold(stroke.control, controlCode);
        hold(stroke.alt, altCode);
        // A character carries no Shift of its own: for U'A' it is the place in the index that asks
        // for it.
        hold(stroke.shift || place.shift, shiftCode);
        ok = PressKey(place.keycode, true) && ok;
        ok = PressKey(place.keycode, false) && ok;
        // Releases in reverse order: Control, Alt, Shift go up as Shift, Alt, Control.
        for (auto it = held.rbegin(); it != held.rend(); ++it) ok = PressKey(*it, false) && ok;
    }
    // Programs look up a key code when they read the event, so the bindings must stay for a while.
    // Each call pushes the deadline back for all of them.
    if (!m_spareBindings.empty()) m_restoreDue = std::chrono::steady_clock::now() + kSpareKeyHold;
    return ok;
}

void X11Typist::RestoreSpareKeys() {
    if (m_spareBindings.empty()) return;
    for (const SpareBinding& binding : m_spareBindings) {
        KeySym none[1] = {NoSymbol};
        XChangeKeyboardMapping(m_display, binding.keycode, 1, none, 1);
    }
    m_spareBindings.clear();
    // The map may have been fetched with the bindings in it; a new one makes the next Type rebuild
    // its index without them.
    m_keyMap.MarkStale();
    XFlush(m_display);
}

void X11Typist::RestoreSpareKeysWhenDue() {
    if (!m_spareBindings.empty() && std::chrono::steady_clock::now() >= m_restoreDue) {
        RestoreSpareKeys();
    }
}

}  // namespace tapwell
