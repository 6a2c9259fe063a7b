#include "platform/wayland/WlrootsInputOps.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "platform/wayland/WaylandKeys.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace tapwell {

namespace {

// wl_keyboard's keymap format for xkb v1 text, and the key and button states.

}  // namespace

struct WlrootsInputOps::Listeners {
    static WlrootsInputOps& Self(void* data) { return *static_cast<WlrootsInputOps*>(data); }

    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        WlrootsInputOps& self = Self(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0) {
            if (!self.m_seat)
                self.m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (self.AddSharedGlobal(registry, name, interface, version)) {
        } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
            self.m_pointerManager = static_cast<zwlr_virtual_pointer_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
        } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
            self.m_keyboardManager = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        }
    }

    static void GlobalRemove(void* data, wl_registry* /*registry*/, std::uint32_t name) {
        Self(data).RemoveSharedGlobal(name);
    }
};

namespace {

const wl_registry_listener kWlrootsInputRegistryListener = {WlrootsInputOps::Listeners::Global,
                                                            WlrootsInputOps::Listeners::GlobalRemove};
}  // namespace

bool WlrootsInputOps::CompositorOffersIt(const char* displayName) {
    const auto globals = Globals(displayName);
    if (!globals) return false;
    auto offered = [&](const wl_interface& wanted) {
        return std::any_of(globals->begin(), globals->end(),
                           [&](const auto& global) { return global.first == wanted.name; });
    };
    return offered(zwlr_virtual_pointer_manager_v1_interface) && offered(zwp_virtual_keyboard_manager_v1_interface);
}

std::unique_ptr<WlrootsInputOps> WlrootsInputOps::Open(const char* displayName, std::string& problem) {
    wl_display* display = Connect(displayName, problem);
    if (!display) return nullptr;
    std::unique_ptr<WlrootsInputOps> input(new WlrootsInputOps(display));
    if (!input->Bind(problem)) return nullptr;
    return input;
}

bool WlrootsInputOps::Bind(std::string& problem) {
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kWlrootsInputRegistryListener, this);
    // The globals, then the outputs' descriptions they lead to.
    if (wl_display_roundtrip(m_display) < 0 || wl_display_roundtrip(m_display) < 0) {
        problem = "The Wayland compositor closed the connection while Tapwell looked at what it offers.";
        return false;
    }
    if (!m_pointerManager || !m_keyboardManager || !m_seat) {
        problem =
            "This Wayland compositor does not offer the virtual pointer and keyboard "
            "(zwlr_virtual_pointer_manager_v1, zwp_virtual_keyboard_manager_v1) that Tapwell's wlroots backend "
            "needs; sway and other wlroots compositors do.";
        return false;
    }
    m_pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(m_pointerManager, m_seat);
    m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_keyboardManager, m_seat);
    // A keyboard must have its map before its first key.
    if (!SendKeymap() || wl_display_roundtrip(m_display) < 0) {
        problem = "The Wayland compositor refused Tapwell's virtual pointer or keyboard.";
        return false;
    }
    WarmUpNewDevices();
    return Finish(true);
}

WlrootsInputOps::~WlrootsInputOps() {
    if (m_keyboard) zwp_virtual_keyboard_v1_destroy(m_keyboard);
    if (m_pointer) zwlr_virtual_pointer_v1_destroy(m_pointer);
    if (m_pointerManager) zwlr_virtual_pointer_manager_v1_destroy(m_pointerManager);
}

std::uint32_t WlrootsInputOps::Now() const { return EventTime(); }

void WlrootsInputOps::SendMotion(ScreenPoint at, const OutputLayout::Box& box) {
    // The compositor spreads 0 .. extent over the layout's box, so the pixel is its offset in it.
    zwlr_virtual_pointer_v1_motion_absolute(
        m_pointer, Now(), static_cast<std::uint32_t>(at.x - box.x), static_cast<std::uint32_t>(at.y - box.y),
        static_cast<std::uint32_t>(box.width), static_cast<std::uint32_t>(box.height));
    zwlr_virtual_pointer_v1_frame(m_pointer);
}

void WlrootsInputOps::SendClick(std::uint32_t button) {
    zwlr_virtual_pointer_v1_button(m_pointer, Now(), button, kWaylandPressed);
    zwlr_virtual_pointer_v1_frame(m_pointer);
    zwlr_virtual_pointer_v1_button(m_pointer, Now(), button, kWaylandReleased);
    zwlr_virtual_pointer_v1_frame(m_pointer);
}

void WlrootsInputOps::SendStillMotion() {
    zwlr_virtual_pointer_v1_motion(m_pointer, Now(), wl_fixed_from_int(0), wl_fixed_from_int(0));
    zwlr_virtual_pointer_v1_frame(m_pointer);
}

std::string WlrootsInputOps::Limits() const {
    // The player's line: it captures nothing, so F12 is not bound for it.
    std::string limits = "the pointer's live position is unknown (the last one set is used); ";
    limits += m_stopKeys
                  ? "Escape and F6 act through sway's key bindings during a run; F12 and the digits are not heard"
                  : "Escape, F6 and F12 are not heard";
    return limits + "; Record Steps is off";
}

void WlrootsInputOps::TakeStopKeys(bool taken) {
    if (m_stopKeys) m_stopKeys->Take(taken);
}

DigitKeys WlrootsInputOps::TakeDigitKeys(bool taken) {
    if (!m_stopKeys) return DigitKeys::NotHeard;
    return m_stopKeys->TakeDigits(taken) ? DigitKeys::Taken : DigitKeys::NotHeard;
}

bool WlrootsInputOps::TakeDesktopKey(int virtualKey) {
    if (!m_stopKeys) return false;
    m_stopKeys->ReadEvents();
    if (virtualKey == kVkEscape) return m_stopKeys->TakeEscape();
    if (virtualKey == kVkF6) return m_stopKeys->TakeF6();
    if (virtualKey >= kVk0 && virtualKey <= kVk0 + 9) return m_stopKeys->TakeDigit(virtualKey - kVk0);
    return virtualKey == kVkF12 && m_stopKeys->TakeF12();
}

bool WlrootsInputOps::SendKeymap() {
    const std::string text = m_keymap.Text();
    const int fd = memfd_create("tapwell-keymap", MFD_CLOEXEC);
    if (fd < 0) return false;
    // With its closing NUL, as xkb keymap files are handed over.
    const std::size_t size = text.size() + 1;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, text.c_str() + written, size - written);
        if (n <= 0) {
            close(fd);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    // The request carries a copy of the descriptor.
    zwp_virtual_keyboard_v1_keymap(m_keyboard, kKeymapXkbV1, fd, static_cast<std::uint32_t>(size));
    close(fd);
    return true;
}

bool WlrootsInputOps::EnsureKeys(const std::vector<std::uint32_t>& keysyms) {
    const std::size_t before = m_keymap.KeyCount();
    if (!m_keymap.Add(keysyms)) {
        // A new map, of these symbols alone (the caller's piece fits in one).
        m_keymap.Clear();
        if (!m_keymap.Add(keysyms)) return false;
    } else if (m_keymap.KeyCount() == before) {
        return true;  // every symbol has its key already
    }
    return SendKeymap();
}

bool WlrootsInputOps::SendKey(std::uint32_t inputCode, bool down) {
    zwp_virtual_keyboard_v1_key(m_keyboard, Now(), inputCode, down ? kWaylandPressed : kWaylandReleased);
    return true;
}

bool WlrootsInputOps::SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) {
    // Sway runs a binding for a virtual keyboard's keys too: while the
    // digits are bound, Tapwell's own would capture and not reach the window.
    if (!m_stopKeys || !m_stopKeys->DigitsTaken() || !TypesADigit(strokes)) return Type(strokes, wait);
    m_stopKeys->TakeDigits(false);
    // Handled by sway before the bindings are back.
    const bool typed = Type(strokes, true);
    m_stopKeys->TakeDigits(true);
    return typed;
}

bool WlrootsInputOps::Type(const std::vector<KeyStroke>& strokes, bool wait) {
    DispatchPending();
    const std::vector<std::uint32_t> keysyms = KeysymsOf(strokes);
    bool ok = true;
    std::size_t index = 0;
    while (index < strokes.size()) {
        // As many strokes as one keymap holds keys for, from here on.
        std::vector<std::uint32_t> piece;
        std::size_t end = index;
        VirtualKeymap trial = m_keymap;
        for (; end < strokes.size(); ++end) {
            if (keysyms[end] == 0 || trial.Find(keysyms[end])) continue;
            if (!trial.Add({keysyms[end]})) {
                if (end > index) break;
                trial.Clear();  // a new map from here
                trial.Add({keysyms[end]});
            }
        }
        for (std::size_t i = index; i < end; ++i) {
            if (keysyms[i] != 0) piece.push_back(keysyms[i]);
        }
        if (!EnsureKeys(piece)) return false;
        for (std::size_t i = index; i < end; ++i) {
            const KeyStroke& stroke = strokes[i];
            const std::optional<VirtualKeymap::KeyPlace> place = keysyms[i] ? m_keymap.Find(keysyms[i]) : std::nullopt;
            if (!place) {
                ok = false;  // no key types it (a control character)
                continue;
            }
            // The modifier keys go down as a user's would, and their state is
            // said outright too: the compositor keeps a virtual keyboard's
            // modifiers as its client tells them.
            std::vector<std::uint32_t> held;
            std::uint32_t mask = 0;
            auto hold = [&](bool wanted, std::uint32_t code, std::uint32_t bit) {
                if (!wanted) return;
                SendKey(code, true);
                held.push_back(code);
                mask |= bit;
                zwp_virtual_keyboard_v1_modifiers(m_keyboard, mask, 0, 0, 0);
            };
            hold(stroke.control, m_keymap.ControlCode(), VirtualKeymap::kControlMask);
            hold(stroke.alt, m_keymap.AltCode(), VirtualKeymap::kAltMask);
            hold(stroke.shift || place->shift, m_keymap.ShiftCode(), VirtualKeymap::kShiftMask);
            SendKey(place->inputCode, true);
            SendKey(place->inputCode, false);
            for (auto it = held.rbegin(); it != held.rend(); ++it) SendKey(*it, false);
            if (mask != 0) zwp_virtual_keyboard_v1_modifiers(m_keyboard, 0, 0, 0, 0);
            // libwayland gives up the connection when its socket is full: a
            // long text waits for the compositor now and then.
            if ((i - index + 1) % kStrokesPerRoundTrip == 0 && !Finish(true)) return false;
        }
        index = end;
    }
    return Finish(wait) && ok;
}

}  // namespace tapwell
