#include "platform/wayland/WlrootsInputOps.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/wayland/WaylandKeys.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace tapwell {

namespace {

// wl_keyboard's keymap format for xkb v1 text, and the key and button states.
constexpr std::uint32_t kKeymapXkbV1 = 1;
constexpr std::uint32_t kReleased = 0;
constexpr std::uint32_t kPressed = 1;

std::string DisplayLabel(const char* displayName) {
    if (displayName && *displayName) return displayName;
    const char* fromEnvironment = std::getenv("WAYLAND_DISPLAY");
    return (fromEnvironment && *fromEnvironment) ? fromEnvironment : "wayland-0";
}

// The globals a probe looks for.
struct Offered {
    bool pointer = false;
    bool keyboard = false;
};

void ProbeGlobal(void* data, wl_registry* /*registry*/, std::uint32_t /*name*/, const char* interface,
                 std::uint32_t /*version*/) {
    auto* offered = static_cast<Offered*>(data);
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) offered->pointer = true;
    if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) offered->keyboard = true;
}

void IgnoreGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener kProbeListener = {ProbeGlobal, IgnoreGlobalRemove};

}  // namespace

struct WlrootsInputOps::Listeners {
    static WlrootsInputOps& Self(void* data) { return *static_cast<WlrootsInputOps*>(data); }

    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        WlrootsInputOps& self = Self(data);
        auto bind = [&](const wl_interface& wanted, std::uint32_t highest) {
            return wl_registry_bind(registry, name, &wanted, std::min(version, highest));
        };
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self.m_seat) {
            self.m_seat = static_cast<wl_seat*>(bind(wl_seat_interface, 1));
        } else if (self.m_layout.AddGlobal(registry, name, interface, version)) {
        } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
            self.m_pointerManager =
                static_cast<zwlr_virtual_pointer_manager_v1*>(bind(zwlr_virtual_pointer_manager_v1_interface, 1));
        } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
            self.m_keyboardManager =
                static_cast<zwp_virtual_keyboard_manager_v1*>(bind(zwp_virtual_keyboard_manager_v1_interface, 1));
        } else if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !self.m_compositor) {
            self.m_compositor = static_cast<wl_compositor*>(bind(wl_compositor_interface, 4));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !self.m_shm) {
            self.m_shm = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
        } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !self.m_layerShell) {
            self.m_layerShell = static_cast<zwlr_layer_shell_v1*>(bind(zwlr_layer_shell_v1_interface, 1));
        }
    }

    static void GlobalRemove(void* data, wl_registry* /*registry*/, std::uint32_t name) {
        Self(data).m_layout.RemoveGlobal(name);
    }
};

namespace {

const wl_registry_listener kRegistryListener = {WlrootsInputOps::Listeners::Global,
                                                WlrootsInputOps::Listeners::GlobalRemove};
}  // namespace

bool WlrootsInputOps::CompositorOffersIt(const char* displayName) {
    wl_display* display = wl_display_connect(displayName);
    if (!display) return false;
    Offered offered;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kProbeListener, &offered);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered && offered.pointer && offered.keyboard;
}

std::unique_ptr<WlrootsInputOps> WlrootsInputOps::Open(const char* displayName, std::string& problem) {
    wl_display* display = wl_display_connect(displayName);
    if (!display) {
        problem = "Tapwell cannot connect to the Wayland compositor \"" + DisplayLabel(displayName) +
                  "\". Is it running, and may this user reach its socket?";
        return nullptr;
    }
    std::unique_ptr<WlrootsInputOps> input(new WlrootsInputOps(display));
    if (!input->Bind(problem)) return nullptr;
    return input;
}

WlrootsInputOps::WlrootsInputOps(wl_display* display) : m_display(display) {}

bool WlrootsInputOps::Bind(std::string& problem) {
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kRegistryListener, this);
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
    m_overlay.reset();
    if (m_layerShell) zwlr_layer_shell_v1_destroy(m_layerShell);
    if (m_shm) wl_shm_destroy(m_shm);
    if (m_compositor) wl_compositor_destroy(m_compositor);
    if (m_keyboard) zwp_virtual_keyboard_v1_destroy(m_keyboard);
    if (m_pointer) zwlr_virtual_pointer_v1_destroy(m_pointer);
    if (m_pointerManager) zwlr_virtual_pointer_manager_v1_destroy(m_pointerManager);
    m_layout.Clear();
    if (m_seat) wl_seat_destroy(m_seat);
    if (m_registry) wl_registry_destroy(m_registry);
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

int WlrootsInputOps::ConnectionFd() const { return wl_display_get_fd(m_display); }

void WlrootsInputOps::DispatchPending() {
    // Reads what has arrived without blocking: a socket with nothing to read
    // gives the read back at once.
    wl_display_dispatch_pending(m_display);
    if (wl_display_prepare_read(m_display) != 0) {
        wl_display_dispatch_pending(m_display);
        return;
    }
    wl_display_flush(m_display);
    pollfd fd{wl_display_get_fd(m_display), POLLIN, 0};
    if (poll(&fd, 1, 0) > 0) {
        wl_display_read_events(m_display);
    } else {
        wl_display_cancel_read(m_display);
    }
    wl_display_dispatch_pending(m_display);
}

ScreenSize WlrootsInputOps::GetScreenSize() {
    DispatchPending();
    const OutputLayout::Box box = m_layout.Bounds();
    return {box.width, box.height};
}

std::uint32_t WlrootsInputOps::Now() const { return EventTime(); }

bool WlrootsInputOps::Finish(bool wait) {
    if (wait) return wl_display_roundtrip(m_display) >= 0;
    return wl_display_flush(m_display) >= 0 || errno == EAGAIN;
}

ScreenPoint WlrootsInputOps::GetCursorPos() {
    DispatchPending();
    // Over the overlay of click detection the compositor tells every move.
    if (const std::optional<ScreenPoint> over = CaughtPointer()) m_lastPos = *over;
    return m_lastPos;
}

bool WlrootsInputOps::PointerIsLive() {
    DispatchPending();
    return CaughtPointer().has_value();
}

std::optional<ScreenPoint> WlrootsInputOps::CaughtPointer() const {
    if (!m_catchingClicks || !m_overlay) return std::nullopt;
    return m_overlay->Pointer();
}

bool WlrootsInputOps::SendMotion(std::int32_t x, std::int32_t y) {
    DispatchPending();
    const OutputLayout::Box box = m_layout.Bounds();
    if (box.width <= 0 || box.height <= 0) return false;
    // Positions past the layout stop at its edge. The compositor spreads
    // 0 .. extent over the layout's box, so the pixel is its offset in it.
    const ScreenPoint at = OutputLayout::Clamp(box, {x, y});
    x = at.x, y = at.y;
    zwlr_virtual_pointer_v1_motion_absolute(
        m_pointer, Now(), static_cast<std::uint32_t>(x - box.x), static_cast<std::uint32_t>(y - box.y),
        static_cast<std::uint32_t>(box.width), static_cast<std::uint32_t>(box.height));
    zwlr_virtual_pointer_v1_frame(m_pointer);
    m_lastPos = {x, y};
    return true;
}

bool WlrootsInputOps::SetCursorPos(std::int32_t x, std::int32_t y) {
    m_heldMove = false;
    // Handled by the compositor when this returns, so the next reader of the pointer sees it.
    return SendMotion(x, y) && Finish(true);
}

bool WlrootsInputOps::SetCursorPosForClick(std::int32_t x, std::int32_t y) {
    // The move waits in the connection's buffer and goes out with the click.
    if (!SendMotion(x, y)) return false;
    m_heldMove = true;
    return true;
}

bool WlrootsInputOps::SendHeldInput() {
    if (!std::exchange(m_heldMove, false)) return true;
    return Finish(true);
}

bool WlrootsInputOps::MoveAbsolute(std::int32_t nx, std::int32_t ny) {
    const ScreenSize size = GetScreenSize();
    if (size.width <= 0 || size.height <= 0) return false;
    const OutputLayout::Box box = m_layout.Bounds();
    return SetCursorPos(box.x + OutputLayout::NormalisedToPixel(nx, size.width),
                        box.y + OutputLayout::NormalisedToPixel(ny, size.height));
}

bool WlrootsInputOps::Click(std::uint32_t button, int virtualKey) {
    m_heldMove = false;  // it goes out with this click
    zwlr_virtual_pointer_v1_button(m_pointer, Now(), button, kPressed);
    zwlr_virtual_pointer_v1_frame(m_pointer);
    zwlr_virtual_pointer_v1_button(m_pointer, Now(), button, kReleased);
    zwlr_virtual_pointer_v1_frame(m_pointer);
    if (virtualKey == kVkLButton) {
        m_leftPressed = true;
        m_leftPressAt = m_lastPos;
    } else {
        m_rightPressed = true;
    }
    // Outside a burst the click is made when this returns: the next step's
    // wait counts from then.
    if (m_inBurst && ++m_burstClicks % kBurstSyncEvery != 0) return Finish(false);
    return Finish(true);
}

bool WlrootsInputOps::ClickLeft() { return Click(BTN_LEFT, kVkLButton); }

bool WlrootsInputOps::ClickRight() { return Click(BTN_RIGHT, kVkRButton); }

void WlrootsInputOps::BeginClickBurst() {
    m_inBurst = true;
    m_burstClicks = 0;
}

void WlrootsInputOps::EndClickBurst() {
    m_inBurst = false;
    Finish(true);
}

std::string WlrootsInputOps::Limits() const {
    // The player's line: it captures nothing, so F12 is not bound for it.
    std::string limits = "the pointer's live position is unknown (the last one set is used); ";
    limits += m_stopKeys
                  ? "Escape and F6 act through sway's key bindings during a run; F12 and the digits are not heard"
                  : "Escape, F6 and F12 are not heard";
    return limits + "; Record Steps is off";
}

PointerOverlay* WlrootsInputOps::Overlay() {
    if (!m_overlay && m_compositor && m_shm && m_layerShell && m_seat)
        m_overlay = std::make_unique<PointerOverlay>(m_display, m_compositor, m_shm, m_layerShell, m_seat);
    return m_overlay.get();
}

std::vector<PointerOverlay::Screen> WlrootsInputOps::Screens() const {
    std::vector<PointerOverlay::Screen> screens;
    for (const OutputLayout::Placed& output : m_layout.Outputs()) screens.push_back({output.output, output.origin});
    return screens;
}

void WlrootsInputOps::DispatchUntil(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& done) {
    for (;;) {
        if (wl_display_dispatch_pending(m_display) < 0 || done()) return;
        while (wl_display_prepare_read(m_display) != 0) {
            if (wl_display_dispatch_pending(m_display) < 0) return;
        }
        if (done()) {
            wl_display_cancel_read(m_display);
            return;
        }
        wl_display_flush(m_display);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd{wl_display_get_fd(m_display), POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count()) + 1) <= 0) {
            wl_display_cancel_read(m_display);
            wl_display_dispatch_pending(m_display);
            return;
        }
        if (wl_display_read_events(m_display) < 0) return;
    }
}

std::optional<ScreenPoint> WlrootsInputOps::PointerForCapture() {
    DispatchPending();
    PointerOverlay* overlay = Overlay();
    if (!overlay) return std::nullopt;
    const bool shownBefore = overlay->Shown();
    if (!shownBefore) overlay->Show(Screens());
    DispatchUntil(std::chrono::steady_clock::now() + kOverlayWait,
                  [overlay] { return overlay->Pointer().has_value(); });
    const std::optional<ScreenPoint> at = overlay->Pointer();
    if (!shownBefore) HideOverlay();
    if (at) m_lastPos = *at;
    return at;
}

void WlrootsInputOps::CatchClicks(bool on) {
    m_catchingClicks = on;
    PointerOverlay* overlay = Overlay();
    if (!overlay) return;
    if (on) {
        // With the keyboard, so that Escape ends the catching: the overlay
        // takes every click, also those on Tapwell's own STOP and menu.
        overlay->Show(Screens(), true);
        // Mapped, and the pointer's place known, before the first click.
        DispatchUntil(std::chrono::steady_clock::now() + kOverlayWait,
                      [overlay] { return overlay->Pointer().has_value(); });
    } else {
        HideOverlay();
    }
}

void WlrootsInputOps::HideOverlay() {
    m_overlay->Hide();
    // Sway gives the pointer to the window beneath only when the pointer
    // next moves: a move by nothing does that now, so the user's next click
    // goes there even without a move.
    zwlr_virtual_pointer_v1_motion(m_pointer, Now(), wl_fixed_from_int(0), wl_fixed_from_int(0));
    zwlr_virtual_pointer_v1_frame(m_pointer);
    // Gone before the user can click: the compositor has destroyed it when this returns.
    Finish(true);
}

void WlrootsInputOps::TakeStopKeys(bool taken) {
    if (m_stopKeys) m_stopKeys->Take(taken);
}

std::uint16_t WlrootsInputOps::GetAsyncKeyState(int virtualKey) {
    if (m_inBurst) Finish(false);
    DispatchPending();
    if (virtualKey == kVkEscape && m_catchingClicks && m_overlay && m_overlay->TakeEscape()) {
        return kKeyPressedSinceLastQuery;
    }
    if (m_stopKeys && (virtualKey == kVkEscape || virtualKey == kVkF6)) {
        m_stopKeys->ReadEvents();
        const bool pressed = virtualKey == kVkEscape ? m_stopKeys->TakeEscape() : m_stopKeys->TakeF6();
        return pressed ? kKeyPressedSinceLastQuery : 0;
    }
    if (m_stopKeys && virtualKey == kVkF12) {
        m_stopKeys->ReadEvents();
        return m_stopKeys->TakeF12() ? kKeyPressedSinceLastQuery : 0;
    }
    // The user's clicks that the overlay caught.
    if (virtualKey == kVkLButton && m_catchingClicks && m_overlay) {
        if (const std::optional<ScreenPoint> press = m_overlay->TakeLeftPress()) {
            m_leftPressed = true;
            m_leftPressAt = m_lastPos = *press;
        }
    }
    // Tapwell's own clicks are over when the call returned.
    if (virtualKey == kVkLButton) return std::exchange(m_leftPressed, false) ? kKeyPressedSinceLastQuery : 0;
    if (virtualKey == kVkRButton) return std::exchange(m_rightPressed, false) ? kKeyPressedSinceLastQuery : 0;
    return 0;
}

ScreenPoint WlrootsInputOps::GetLeftPressPos() { return m_leftPressAt ? *m_leftPressAt : GetCursorPos(); }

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
    zwp_virtual_keyboard_v1_key(m_keyboard, Now(), inputCode, down ? kPressed : kReleased);
    return true;
}

bool WlrootsInputOps::SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) {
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
