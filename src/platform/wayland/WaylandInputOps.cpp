#include "platform/wayland/WaylandInputOps.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace tapwell {

namespace {

std::string DisplayLabel(const char* displayName) {
    if (displayName && *displayName) return displayName;
    const char* fromEnvironment = std::getenv("WAYLAND_DISPLAY");
    return (fromEnvironment && *fromEnvironment) ? fromEnvironment : "wayland-0";
}

using GlobalList = std::vector<std::pair<std::string, std::uint32_t>>;

void ListGlobal(void* data, wl_registry* /*registry*/, std::uint32_t /*name*/, const char* interface,
                std::uint32_t version) {
    static_cast<GlobalList*>(data)->emplace_back(interface, version);
}

void IgnoreGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener kListListener = {ListGlobal, IgnoreGlobalRemove};

}  // namespace

wl_display* WaylandInputOps::Connect(const char* displayName, std::string& problem) {
    wl_display* display = wl_display_connect(displayName);
    if (!display) {
        problem = "Tapwell cannot connect to the Wayland compositor \"" + DisplayLabel(displayName) +
                  "\". Is it running, and may this user reach its socket?";
    }
    return display;
}

std::optional<GlobalList> WaylandInputOps::Globals(const char* displayName) {
    wl_display* display = wl_display_connect(displayName);
    if (!display) return std::nullopt;
    GlobalList globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kListListener, &globals);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered) return std::nullopt;
    return globals;
}

bool WaylandInputOps::AddSharedGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                                      std::uint32_t version) {
    auto bind = [&](const wl_interface& wanted, std::uint32_t highest) {
        return wl_registry_bind(registry, name, &wanted, std::min(version, highest));
    };
    if (m_layout.AddGlobal(registry, name, interface, version)) return true;
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        if (!m_compositor) m_compositor = static_cast<wl_compositor*>(bind(wl_compositor_interface, 4));
        return true;
    }
    if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        if (!m_shm) m_shm = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
        return true;
    }
    if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        if (!m_layerShell) m_layerShell = static_cast<zwlr_layer_shell_v1*>(bind(zwlr_layer_shell_v1_interface, 1));
        return true;
    }
    return false;
}

WaylandInputOps::~WaylandInputOps() {
    m_overlay.reset();
    if (m_layerShell) zwlr_layer_shell_v1_destroy(m_layerShell);
    if (m_shm) wl_shm_destroy(m_shm);
    if (m_compositor) wl_compositor_destroy(m_compositor);
    m_layout.Clear();
    if (m_seat) wl_seat_destroy(m_seat);
    if (m_registry) wl_registry_destroy(m_registry);
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

int WaylandInputOps::ConnectionFd() const { return wl_display_get_fd(m_display); }

void WaylandInputOps::DispatchPending() {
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

void WaylandInputOps::DispatchUntil(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& done) {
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

bool WaylandInputOps::Finish(bool wait) {
    if (wait) return wl_display_roundtrip(m_display) >= 0;
    return wl_display_flush(m_display) >= 0 || errno == EAGAIN;
}

ScreenSize WaylandInputOps::GetScreenSize() {
    DispatchPending();
    const OutputLayout::Box box = m_layout.Bounds();
    return {box.width, box.height};
}

ScreenPoint WaylandInputOps::GetCursorPos() {
    DispatchPending();
    // Over the overlay of click detection the compositor tells every move.
    if (const std::optional<ScreenPoint> over = CaughtPointer()) m_lastPos = *over;
    return m_lastPos;
}

bool WaylandInputOps::PointerIsLive() {
    DispatchPending();
    return CaughtPointer().has_value();
}

std::optional<ScreenPoint> WaylandInputOps::CaughtPointer() const {
    if (!m_catchingClicks || !m_overlay) return std::nullopt;
    return m_overlay->Pointer();
}

bool WaylandInputOps::MoveTo(std::int32_t x, std::int32_t y) {
    DispatchPending();
    const OutputLayout::Box box = m_layout.Bounds();
    if (box.width <= 0 || box.height <= 0) return false;
    // Positions past the layout stop at its edge.
    const ScreenPoint at = OutputLayout::Clamp(box, {x, y});
    SendMotion(at, box);
    m_lastPos = at;
    return true;
}

bool WaylandInputOps::SetCursorPos(std::int32_t x, std::int32_t y) {
    m_heldMove = false;
    // Handled by the compositor when this returns, so the next reader of the pointer sees it.
    return MoveTo(x, y) && Finish(true);
}

bool WaylandInputOps::SetCursorPosForClick(std::int32_t x, std::int32_t y) {
    // The move waits in the connection's buffer and goes out with the click.
    if (!MoveTo(x, y)) return false;
    m_heldMove = true;
    return true;
}

bool WaylandInputOps::SendHeldInput() {
    if (!std::exchange(m_heldMove, false)) return true;
    return Finish(true);
}

bool WaylandInputOps::MoveAbsolute(std::int32_t nx, std::int32_t ny) {
    const ScreenSize size = GetScreenSize();
    if (size.width <= 0 || size.height <= 0) return false;
    const OutputLayout::Box box = m_layout.Bounds();
    return SetCursorPos(box.x + OutputLayout::NormalisedToPixel(nx, size.width),
                        box.y + OutputLayout::NormalisedToPixel(ny, size.height));
}

bool WaylandInputOps::Click(std::uint32_t button, int virtualKey) {
    m_heldMove = false;  // it goes out with this click
    SendClick(button);
    if (virtualKey == kVkLButton) {
        m_leftPressed = true;
        m_leftPressAt = m_lastPos;
    } else {
        m_rightPressed = true;
    }
    // Outside a burst the click is made when this returns: the next step's
    // wait counts from then.
    if (!m_inBurst) return Finish(true);
    if (++m_burstClicks % kBurstChunk != 0) return Finish(false);
    const bool made = Finish(true);
    const auto due = m_chunkStart + kBurstChunkTime;
    if (std::chrono::steady_clock::now() < due) std::this_thread::sleep_until(due);
    m_chunkStart = std::max(due, std::chrono::steady_clock::now() - kBurstChunkTime);
    return made;
}

bool WaylandInputOps::ClickLeft() { return Click(BTN_LEFT, kVkLButton); }

bool WaylandInputOps::ClickRight() { return Click(BTN_RIGHT, kVkRButton); }

void WaylandInputOps::BeginClickBurst() {
    m_inBurst = true;
    m_burstClicks = 0;
    m_chunkStart = std::chrono::steady_clock::now();
}

void WaylandInputOps::EndClickBurst() {
    m_inBurst = false;
    Finish(true);
}

PointerOverlay* WaylandInputOps::Overlay() {
    if (!m_overlay && HasOverlay())
        m_overlay = std::make_unique<PointerOverlay>(m_display, m_compositor, m_shm, m_layerShell, m_seat);
    return m_overlay.get();
}

std::optional<ScreenPoint> WaylandInputOps::PointerForCapture() { return PointerForCaptureUncovered({}); }

std::optional<ScreenPoint> WaylandInputOps::PointerForCaptureUncovered(
    const std::function<void(ScreenPoint)>& uncovered) {
    DispatchPending();
    PointerOverlay* overlay = Overlay();
    if (!overlay) return std::nullopt;
    const bool shownBefore = overlay->Shown();
    if (!shownBefore) overlay->Show(m_layout.Outputs());
    DispatchUntil(std::chrono::steady_clock::now() + kOverlayWait,
                  [overlay] { return overlay->Pointer().has_value(); });
    const std::optional<ScreenPoint> at = overlay->Pointer();
    if (at && uncovered) {
        // Over the overlay the pointer shows what the overlay asks for: no
        // image at all, gone from the next frame also where the compositor
        // draws it into the screen. Not while click detection has the
        // overlay up: the user is to see the pointer then, and the overlay
        // leaves it as it was.
        if (!shownBefore) {
            overlay->HidePointerImage();
            Finish(true);
        }
        uncovered(*at);
    }
    if (!shownBefore) HideOverlay();
    if (at) m_lastPos = *at;
    return at;
}

void WaylandInputOps::CatchClicks(bool on) {
    m_catchingClicks = on;
    PointerOverlay* overlay = Overlay();
    if (!overlay) return;
    if (on) {
        // With the keyboard, so that Escape ends the catching: the overlay
        // takes every click, also those on Tapwell's own STOP and menu.
        overlay->Show(m_layout.Outputs(), true);
        // Mapped, and the pointer's place known, before the first click.
        DispatchUntil(std::chrono::steady_clock::now() + kOverlayWait,
                      [overlay] { return overlay->Pointer().has_value(); });
    } else {
        HideOverlay();
    }
}

void WaylandInputOps::HideOverlay() {
    m_overlay->Hide();
    // A compositor may give the pointer to the window beneath only when the
    // pointer next moves (sway does): a move by nothing does that now, so the
    // user's next click goes there even without a move.
    SendStillMotion();
    // Gone before the user can click: the compositor has destroyed it when this returns.
    Finish(true);
}

std::uint16_t WaylandInputOps::GetAsyncKeyState(int virtualKey) {
    if (m_inBurst) Finish(false);
    DispatchPending();
    if (virtualKey == kVkEscape && m_catchingClicks && m_overlay && m_overlay->TakeEscape()) {
        return kKeyPressedSinceLastQuery;
    }
    if (virtualKey == kVkEscape || virtualKey == kVkF6 || virtualKey == kVkF12) {
        return TakeDesktopKey(virtualKey) ? kKeyPressedSinceLastQuery : 0;
    }
    if (virtualKey >= kVk0 && virtualKey <= kVk0 + 9) {
        return TakeDesktopKey(virtualKey) ? kKeyDownNow | kKeyPressedSinceLastQuery : 0;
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

bool WaylandInputOps::TypesADigit(const std::vector<KeyStroke>& strokes) {
    return std::any_of(strokes.begin(), strokes.end(), [](const KeyStroke& stroke) {
        return stroke.key == NamedKey::None && stroke.character >= U'0' && stroke.character <= U'9';
    });
}

ScreenPoint WaylandInputOps::GetLeftPressPos() { return m_leftPressAt ? *m_leftPressAt : GetCursorPos(); }

}  // namespace tapwell
