/*
 * Moves the pointer, clicks and types on a KWin desktop by queuing fake input requests on a
 * Wayland connection. Open connects and Bind then makes a series of round trips, during which the
 * listener callbacks store the seat, the fake input and the keyboard layout in the object; input
 * can be sent only after that. Strokes go from SendKeyStrokes to Type, which presses a key of the
 * layout or collects characters for Paste, and what neither way delivers waits in m_untyped. The
 * stop keys' state decides whether the digit shortcuts must be released around typing.
 */
#include "platform/wayland/KdeInputOps.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "fake-input-client-protocol.h"
#include "common/TextEncoding.h"
#include "platform/wayland/WaylandKeys.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace tapwell {

namespace {

// Version 4: keyboard_key came with it, pointer_motion_absolute with 3.
constexpr std::uint32_t kFakeInputVersion = 4;
// How long the focused window has to take a paste.
constexpr std::chrono::milliseconds kPasteTimeout{1000};

}  // namespace

// The data pointer of each callback is the KdeInputOps given when the listener was added, so that
// object must stay at its address while its proxies exist.
struct KdeInputOps::Listeners {
    static KdeInputOps& Self(void* data) { return *static_cast<KdeInputOps*>(data); }

    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        KdeInputOps& self = Self(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0) {
            // The first seat is kept: the keyboard, its layout and the clipboard are all taken
            // from this one.
            if (self.m_seat) return;
            self.m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            // Added at once, so that the capabilities the seat announces after the bind are caught
            // by Bind's second round trip.
            wl_seat_add_listener(self.m_seat, &kSeatListener, &self);
        } else if (self.AddSharedGlobal(registry, name, interface, version)) {
        } else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && !self.m_fakeInput) {
            // Binding above the offered version is a protocol error, hence the smaller of the two:
            // an offer of 5 is bound as 4. An offer of 3 is bound as 3, and Bind then turns it
            // down.
            self.m_fakeInputVersion = std::min(version, kFakeInputVersion);
            self.m_fakeInput = static_cast<org_kde_kwin_fake_input*>(
                wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, self.m_fakeInputVersion));
        } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0 && !self.m_dataControl) {
            self.m_dataControl = static_cast<zwlr_data_control_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
        }
    }
    static void GlobalRemove(void* data, wl_registry* /*registry*/, std::uint32_t name) {
        Self(data).RemoveSharedGlobal(name);
    }

    static void Capabilities(void* data, wl_seat* /*seat*/, std::uint32_t capabilities) {
        // Each event carries the full set, so it replaces the old value instead of being added to
        // it.
        Self(data).m_seatCapabilities = capabilities;
    }

    // The layout the compositor's keyboard has; a later one (the user
    // changed it) replaces it.
    static void Keymap(void* data, wl_keyboard* /*keyboard*/, std::uint32_t format, std::int32_t fd,
                       std::uint32_t size) {
        if (format == kKeymapXkbV1 && size > 0) {
            void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                const char* text = static_cast<const char*>(mapped);
                // The size may count a terminating zero, so strnlen stops there, and it never
                // reads past the mapping when there is none. The string is a copy, which lets the
                // mapping go right after.
                std::optional<LayoutKeys> keys = LayoutKeys::FromKeymapText(std::string(text, strnlen(text, size)));
                // A keymap that cannot be parsed leaves the former layout in use.
                if (keys) Self(data).m_keys = std::move(keys);
                munmap(mapped, size);
            }
        }
        // The descriptor belongs to the receiver of the event. It is closed on every path, also
        // for an unknown format or a failed mapping, or each layout change would leak one.
        close(fd);
    }
    // Enter, Leave, Key and Modifiers do nothing but must exist: libwayland aborts the program
    // when an event arrives whose listener entry is null.
    static void Enter(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/, wl_surface* /*surface*/,
                      wl_array* /*keys*/) {}
    static void Leave(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/, wl_surface* /*surface*/) {}
    static void Key(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/, std::uint32_t /*time*/,
                    std::uint32_t /*key*/, std::uint32_t /*state*/) {}
    static void Modifiers(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/,
                          std::uint32_t /*depressed*/, std::uint32_t /*latched*/, std::uint32_t /*locked*/,
                          std::uint32_t /*group*/) {}

    static const wl_seat_listener kSeatListener;
};

// The null entry is the seat's name event, which came with version 2; the seat is bound at version
// 1, so it is not sent. Binding higher needs a handler here.
const wl_seat_listener KdeInputOps::Listeners::kSeatListener = {KdeInputOps::Listeners::Capabilities, nullptr};

namespace {

const wl_registry_listener kKdeInputRegistryListener = {KdeInputOps::Listeners::Global,
                                                        KdeInputOps::Listeners::GlobalRemove};
// The last entry, the repeat information, exists from version 4 on. The keyboard inherits version
// 1 from its seat, so null is enough.
const wl_keyboard_listener kKdeInputKeyboardListener = {
    KdeInputOps::Listeners::Keymap, KdeInputOps::Listeners::Enter,     KdeInputOps::Listeners::Leave,
    KdeInputOps::Listeners::Key,    KdeInputOps::Listeners::Modifiers, nullptr,
};

}  // namespace

bool KdeInputOps::CompositorOffersIt(const char* displayName) {
    const auto globals = Globals(displayName);
    return globals && std::any_of(globals->begin(), globals->end(), [](const auto& global) {
               return global.first == org_kde_kwin_fake_input_interface.name && global.second >= kFakeInputVersion;
           });
}

std::unique_ptr<KdeInputOps> KdeInputOps::Open(const char* displayName, std::string& problem) {
    wl_display* display = Connect(displayName, problem);
    if (!display) return nullptr;
    // Owned before Bind runs, so a failure there destroys the object and releases whatever had
    // been bound by then.
    std::unique_ptr<KdeInputOps> input(new KdeInputOps(display));
    if (!input->Bind(problem)) return nullptr;
    return input;
}

bool KdeInputOps::Bind(std::string& problem) {
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kKdeInputRegistryListener, this);
    // The globals, then the outputs' and the seat's descriptions they lead to.
    if (wl_display_roundtrip(m_display) < 0 || wl_display_roundtrip(m_display) < 0) {
        problem = "The Wayland compositor closed the connection while Tapwell looked at what it offers.";
        return false;
    }
    if (!m_fakeInput || m_fakeInputVersion < kFakeInputVersion || !m_seat) {
        problem =
            "This Wayland compositor does not give Tapwell KWin's fake input (org_kde_kwin_fake_input, version 4) "
            "that the kde backend needs. KWin 5.27 and later offers it only to a program named by an installed "
            "desktop entry with X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input: Tapwell's package installs "
            "one (tapwell.desktop); run the installed tapwell, or the program that entry's Exec= names.";
        return false;
    }
    // The protocol expects this request before any input is sent; the two texts tell the
    // compositor who asks and why.
    org_kde_kwin_fake_input_authenticate(m_fakeInput, "Tapwell",
                                         "Plays the steps of a table: moves the pointer, clicks and types");
    // The seat has a keyboard once the fake device is made, if not before.
    if (wl_display_roundtrip(m_display) < 0) {
        problem = "The Wayland compositor refused Tapwell's fake input.";
        return false;
    }
    WarmUpNewDevices();
    if (wl_display_roundtrip(m_display) < 0) return false;
    if (m_dataControl) {
        // The manager is handed over and the member cleared, so the destructor does not destroy it
        // a second time.
        m_clipboard = std::make_unique<SeatClipboard>(m_display, std::exchange(m_dataControl, nullptr), m_seat);
    }
    // Asking a seat that never had a keyboard for one is a protocol error. Without a keyboard
    // m_keys stays empty, and then characters can be neither typed nor pasted.
    if (m_seatCapabilities & WL_SEAT_CAPABILITY_KEYBOARD) {
        m_keyboard = wl_seat_get_keyboard(m_seat);
        wl_keyboard_add_listener(m_keyboard, &kKdeInputKeyboardListener, this);
        // Brings the keymap event, so the layout is known before the first stroke is looked up.
        if (wl_display_roundtrip(m_display) < 0) return false;
    }
    return true;
}

// The proxies go here, while the base class's part of the object still exists. The data control
// manager is left to destroy only if Bind failed before the clipboard took it over.
KdeInputOps::~KdeInputOps() {
    if (m_keyboard) wl_keyboard_destroy(m_keyboard);
    m_clipboard.reset();
    if (m_dataControl) zwlr_data_control_manager_v1_destroy(m_dataControl);
    if (m_fakeInput) org_kde_kwin_fake_input_destroy(m_fakeInput);
}

void KdeInputOps::SendMotion(ScreenPoint at, const OutputLayout::Box& /*box*/) {
    // KWin takes the place in its layout's own coordinates.
    org_kde_kwin_fake_input_pointer_motion_absolute(m_fakeInput, wl_fixed_from_int(at.x), wl_fixed_from_int(at.y));
}

// Both halves are queued together without a wait between them.
void KdeInputOps::SendClick(std::uint32_t button) {
    org_kde_kwin_fake_input_button(m_fakeInput, button, kWaylandPressed);
    org_kde_kwin_fake_input_button(m_fakeInput, button, kWaylandReleased);
}

void KdeInputOps::SendStillMotion() {
    // Nothing: KWin gives the pointer to the window beneath as soon as the
    // overlay's surface is gone.
}

// The answer follows m_shortcutsOffered, which is true until set otherwise, and m_clipboard, which
// Bind fills; ask for it after both are settled.
std::string KdeInputOps::Limits() const {
    // The player's line: it captures nothing, so F12 is not taken for it.
    std::string limits = "the pointer's live position is unknown (the last one set is used); ";
    limits += m_shortcutsOffered
                  ? "Escape and F6 act through KDE's global shortcuts during a run; F12 and the digits are not heard"
                  : "Escape, F6 and F12 are not heard (KDE's global shortcut service, org.kde.kglobalaccel, is not on "
                    "the session bus): tapwell --stop stops a run, tapwell --pause pauses it";
    limits += "; characters the keyboard layout lacks ";
    // Without data control there is no clipboard to paste them through.
    limits += m_clipboard ? "are pasted (Ctrl+V), the clipboard put back after" : "are not typed";
    return limits + "; Record Steps is off";
}

bool KdeInputOps::TakeDesktopKey(int virtualKey) {
    // The shortcuts' presses arrive on the event loop.
    if (virtualKey == kVkEscape) return m_stopKeys.TakeEscape();
    if (virtualKey == kVkF6) return m_stopKeys.TakeF6();
    // The digit itself is passed on, not its key code: kVk0 + 3 asks for digit 3.
    if (virtualKey >= kVk0 && virtualKey <= kVk0 + 9) return m_stopKeys.TakeDigit(virtualKey - kVk0);
    return virtualKey == kVkF12 && m_stopKeys.TakeF12();
}

DigitKeys KdeInputOps::TakeDigitKeys(bool taken) {
    if (!m_shortcutsOffered) return DigitKeys::NotHeard;
    return m_stopKeys.TakeDigits(taken) ? DigitKeys::Taken : DigitKeys::NotHeard;
}

void KdeInputOps::SendKey(std::uint32_t inputCode, bool down) {
    org_kde_kwin_fake_input_keyboard_key(m_fakeInput, inputCode, down ? kWaylandPressed : kWaylandReleased);
}

// Needs a clipboard and a layout where V is reached without Shift, since holding Shift would make
// the shortcut Ctrl+Shift+V.
bool KdeInputOps::Paste(const std::u32string& characters) {
    if (!m_clipboard || !m_keys) return false;
    const std::optional<LayoutKeys::KeyPlace> v = m_keys->Find(XKB_KEY_v);
    if (!v || v->shift) return false;
    if (!Finish(true)) return false;  // what was typed before goes first
    // Read before SetText, which replaces the contents to be put back.
    const SeatClipboard::Contents saved = m_clipboard->Read();
    std::string text;
    for (const char32_t c : characters) AppendUtf8(text, c);
    if (!m_clipboard->SetText(text)) return false;
    SendKey(m_keys->ControlCode(), true);
    SendKey(v->inputCode, true);
    SendKey(v->inputCode, false);
    SendKey(m_keys->ControlCode(), false);
    // The window fetches the text some time after Ctrl+V, so the old contents must wait until it
    // was served or the timeout ran out; put back sooner, they would be pasted instead. A failed
    // Finish skips the wait.
    const bool taken = Finish(true) && m_clipboard->AwaitServed(kPasteTimeout);
    // Done whether or not the paste was taken.
    m_clipboard->Set(saved);
    return taken;
}

// With the digits taken, "ab" is typed directly, while "a1" first releases the shortcuts, types,
// and takes them again.
bool KdeInputOps::SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) {
    // KWin runs global shortcuts for fake input's keys too: while the digits
    // are shortcuts, Tapwell's own would capture and not reach the window.
    if (!m_stopKeys.DigitsTaken() || !TypesADigit(strokes)) return Type(strokes, wait);
    m_stopKeys.TakeDigits(false);
    // Handled by KWin before the shortcuts are back.
    const bool typed = Type(strokes, true);
    // Runs even when typing failed, so the digits do not stay released.
    m_stopKeys.TakeDigits(true);
    return typed;
}

bool KdeInputOps::Type(const std::vector<KeyStroke>& strokes, bool wait) {
    DispatchPending();
    // Runs parallel to strokes, one keysym per index; 0 means the stroke has none.
    const std::vector<std::uint32_t> keysyms = KeysymsOf(strokes);
    bool ok = true;
    // Characters without a key, in a row, go through the clipboard at once.
    std::u32string toPaste;
    std::vector<KeyStroke> pasteStrokes;  // the strokes of toPaste
    // Called before anything that must come after the collected characters. On failure it records
    // their strokes and lets the loop go on, so later strokes are still typed though the result is
    // false.
    auto pastePending = [&] {
        if (toPaste.empty()) return;
        if (!Paste(toPaste)) {
            m_untyped.insert(m_untyped.end(), pasteStrokes.begin(), pasteStrokes.end());  // said, not dropped
            ok = false;
        }
        toPaste.clear();
        pasteStrokes.clear();
    };
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const KeyStroke& stroke = strokes[i];
        const std::optional<LayoutKeys::KeyPlace> place =
            (m_keys && keysyms[i] != 0) ? m_keys->Find(keysyms[i]) : std::nullopt;
        if (!place) {
            // Only a plain character can be pasted: the clipboard carries text, not a shortcut
            // such as Ctrl with that character.
            if (stroke.key == NamedKey::None && !stroke.control && !stroke.alt && !stroke.shift && keysyms[i] != 0) {
                toPaste += stroke.character;
                pasteStrokes.push_back(stroke);
            } else {
                pastePending();
                // A named key without a place makes the result false but is not listed, as the
                // list is for characters.
                if (stroke.key == NamedKey::None) m_untyped.push_back(stroke);
                ok = false;
            }
            continue;
        }
        // Keeps the order: if only the middle character of three has no key, the first is pressed,
        // the second collected, and it is pasted here before the third.
        pastePending();
        // KWin follows the modifiers from the keys themselves.
        std::vector<std::uint32_t> held;
        auto hold = [&](bool wanted, std::uint32_t code) {
            // A code already held is not pressed twice, so each press gets exactly one release
            // below.
            if (!wanted || std::find(held.begin(), held.end(), code) != held.end()) return;
            SendKey(code, true);
            held.push_back(code);
        };
        hold(stroke.control, m_keys->ControlCode());
        hold(stroke.alt, m_keys->AltCode());
        // Shift may come from the stroke or from the character's level: for a capital A on a
        // common Latin layout it goes down, the A key is pressed and released, and Shift comes up.
        hold(stroke.shift || place->shift, m_keys->ShiftCode());
        if (place->level3) hold(true, *m_keys->Level3Code());
        SendKey(place->inputCode, true);
        SendKey(place->inputCode, false);
        // Released in reverse, the last modifier pressed coming up first.
        for (auto it = held.rbegin(); it != held.rend(); ++it) SendKey(*it, false);
        // libwayland gives up the connection when its socket is full: a long
        // text waits for the compositor now and then.
        if ((i + 1) % kStrokesPerRoundTrip == 0 && !Finish(true)) return false;
    }
    pastePending();
    // Finish stands first so that it runs even when some strokes failed.
    return Finish(wait) && ok;
}

// Empties the list as it returns it, so a stroke is reported once.
std::vector<KeyStroke> KdeInputOps::TakeUntypedStrokes() { return std::exchange(m_untyped, {}); }

void KdeInputOps::TakeStopKeys(bool taken) { m_stopKeys.Take(taken); }

}  // namespace tapwell
