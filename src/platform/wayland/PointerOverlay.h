#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/InputOps.h"
#include "platform/wayland/OutputLayout.h"

struct wl_buffer;
struct wl_keyboard;
struct wl_compositor;
struct wl_display;
struct wl_pointer;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace tapwell {

// A transparent surface over every output, in the layer shell's overlay
// layer, on a connection its owner dispatches. Wayland tells a client where
// the pointer is only over the client's own surfaces: the compositor sends
// the overlay's pointer an enter with the place as soon as the surface is
// mapped under it. Shown briefly, it answers where the pointer is and goes
// before the user can click; shown until hidden, it catches the user's
// clicks with their places (they then reach no other window) and takes the
// keyboard, so that Escape can end the catching.
class PointerOverlay {
public:
    PointerOverlay(wl_display* display, wl_compositor* compositor, wl_shm* shm, zwlr_layer_shell_v1* layerShell,
                   wl_seat* seat);
    ~PointerOverlay();
    PointerOverlay(const PointerOverlay&) = delete;
    PointerOverlay& operator=(const PointerOverlay&) = delete;

    // Asks for a surface on each output; it is mapped as the compositor's
    // configure events are handled. Forgets what the pointer did before.
    // With `takeKeyboard` the overlay gets the keyboard focus while shown.
    void Show(const std::vector<OutputLayout::Placed>& outputs, bool takeKeyboard = false);
    // Destroys the surfaces; the requests go out with the next flush.
    void Hide();
    bool Shown() const { return !m_surfaces.empty(); }

    // Where the pointer is over the overlay (layout coordinates); nothing
    // while it has not entered it since Show, or has left it.
    std::optional<ScreenPoint> Pointer() const { return m_over ? std::optional<ScreenPoint>(m_at) : std::nullopt; }
    // Takes the pointer's image away while it is over the overlay (entered
    // since Show); the request goes out with the next flush.
    void HidePointerImage();
    // Where the left button last went down on the overlay, once.
    std::optional<ScreenPoint> TakeLeftPress();
    // Whether Escape was pressed while the overlay had the keyboard, once.
    bool TakeEscape() { return std::exchange(m_escape, false); }

    // Compositor callbacks (C listeners).
    struct Listeners;
    friend struct Listeners;

private:
    struct Surface {
        PointerOverlay* owner = nullptr;
        ScreenPoint origin;
        wl_surface* surface = nullptr;
        zwlr_layer_surface_v1* layerSurface = nullptr;
        wl_buffer* buffer = nullptr;
    };

    void Configure(Surface& surface, std::uint32_t serial, std::uint32_t width, std::uint32_t height);
    void Release(Surface& surface);
    // The keyboard's map, to tell Escape by its symbol.
    void TakeKeymap(std::uint32_t format, int fd, std::uint32_t size);
    void DropKeymap();

    wl_display* m_display;
    wl_compositor* m_compositor;
    wl_shm* m_shm;
    zwlr_layer_shell_v1* m_layerShell;
    wl_seat* m_seat;
    wl_pointer* m_pointer = nullptr;
    wl_keyboard* m_keyboard = nullptr;
    xkb_context* m_xkb = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_keyState = nullptr;
    std::vector<std::unique_ptr<Surface>> m_surfaces;

    bool m_over = false;
    std::uint32_t m_enterSerial = 0;
    ScreenPoint m_at;
    ScreenPoint m_origin;  // of the surface the pointer is over
    std::optional<ScreenPoint> m_leftPress;
    bool m_escape = false;
};

}  // namespace tapwell
