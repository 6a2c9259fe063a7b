/*
 * Covers the outputs passed to Show with invisible layer-shell surfaces and learns the pointer's
 * place, left clicks and Escape from the events those surfaces receive. A surface appears only
 * once its configure event has been handled and a buffer attached. Nothing here dispatches events,
 * so the owner must run the connection between Show and any question about the pointer. The
 * listeners write the shared state that the owner then reads or takes. The pointer, keyboard and
 * keymap outlast Hide and serve the next Show.
 */
#include "platform/wayland/PointerOverlay.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <utility>

#include "platform/wayland/WaylandKeys.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace tapwell {

namespace {

constexpr std::uint32_t kBytesPerPixel = 4;

}  // namespace

// The user data differs by object: a layer surface carries its Surface, whose owner leads to the
// overlay, while the pointer and keyboard carry the overlay itself.
struct PointerOverlay::Listeners {
    static Surface& SurfaceOf(void* data) { return *static_cast<Surface*>(data); }
    static PointerOverlay& Self(void* data) { return *static_cast<PointerOverlay*>(data); }

    static void Configure(void* data, zwlr_layer_surface_v1* /*layerSurface*/, std::uint32_t serial,
                          std::uint32_t width, std::uint32_t height) {
        Surface& surface = SurfaceOf(data);
        surface.owner->Configure(surface, serial, width, height);
    }
    static void Closed(void* data, zwlr_layer_surface_v1* /*layerSurface*/) {
        // The output went away: the surface is of no more use.
        Surface& surface = SurfaceOf(data);
        surface.owner->Release(surface);
    }

    static void Enter(void* data, wl_pointer* /*pointer*/, std::uint32_t serial, wl_surface* entered, wl_fixed_t x,
                      wl_fixed_t y) {
        PointerOverlay& self = Self(data);
        for (const auto& surface : self.m_surfaces) {
            // The event names only the wl_surface, so the list is searched for the origin that
            // turns local places into layout ones. A surface at 1920,0 entered at 100.5,20 gives
            // 2020,20: wl_fixed_to_int drops the fraction.
            if (surface->surface != entered) continue;
            self.m_origin = surface->origin;
            self.m_over = true;
            self.m_enterSerial = serial;
            // Surface-local places are logical pixels from the output's corner.
            self.m_at = {self.m_origin.x + wl_fixed_to_int(x), self.m_origin.y + wl_fixed_to_int(y)};
        }
    }
    static void Leave(void* data, wl_pointer* /*pointer*/, std::uint32_t /*serial*/, wl_surface* /*surface*/) {
        Self(data).m_over = false;
    }
    static void Motion(void* data, wl_pointer* /*pointer*/, std::uint32_t /*time*/, wl_fixed_t x, wl_fixed_t y) {
        PointerOverlay& self = Self(data);
        if (self.m_over) self.m_at = {self.m_origin.x + wl_fixed_to_int(x), self.m_origin.y + wl_fixed_to_int(y)};
    }
    static void Button(void* data, wl_pointer* /*pointer*/, std::uint32_t /*serial*/, std::uint32_t /*time*/,
                       std::uint32_t button, std::uint32_t state) {
        PointerOverlay& self = Self(data);
        // A button event brings no place, so the press takes the one from the last enter or
        // motion. A second press before TakeLeftPress replaces the first.
        if (self.m_over && button == BTN_LEFT && state == kWaylandPressed) self.m_leftPress = self.m_at;
    }
    // The empty handlers are needed: libwayland calls the listener's entry for whichever event
    // arrives, and a null entry would end the program.
    static void Axis(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*time*/, std::uint32_t /*axis*/,
                     wl_fixed_t /*value*/) {}
    static void Frame(void* /*data*/, wl_pointer* /*pointer*/) {}
    static void AxisSource(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*source*/) {}
    static void AxisStop(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*time*/, std::uint32_t /*axis*/) {}
    static void AxisDiscrete(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*axis*/,
                             std::int32_t /*discrete*/) {}
    static void Keymap(void* data, wl_keyboard* /*keyboard*/, std::uint32_t format, std::int32_t fd,
                       std::uint32_t size) {
        // Each keyboard has a map of its own (a virtual one, ours among them,
        // puts Escape on any key): the compositor sends the map of the
        // keyboard whose keys come next.
        Self(data).TakeKeymap(format, fd, size);
        close(fd);
    }
    static void KeyboardEnter(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/,
                              wl_surface* /*surface*/, wl_array* /*keys*/) {}
    static void KeyboardLeave(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/,
                              wl_surface* /*surface*/) {}
    static void Key(void* data, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/, std::uint32_t /*time*/,
                    std::uint32_t key, std::uint32_t state) {
        PointerOverlay& self = Self(data);
        // The keyboard object outlives Hide, so keys may arrive with no overlay up; without a
        // usable keymap there is no state to name the key from.
        if (state != kWaylandPressed || self.m_surfaces.empty() || !self.m_keyState) return;
        // xkb numbers the keys 8 above the input codes.
        if (xkb_state_key_get_one_sym(self.m_keyState, key + 8) == XKB_KEY_Escape) self.m_escape = true;
    }
    static void Modifiers(void* data, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/, std::uint32_t depressed,
                          std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
        PointerOverlay& self = Self(data);
        // A key's symbol depends on modifiers and layout, so the state must follow them. The group
        // goes in as the locked layout, with the depressed and latched ones at 0.
        if (self.m_keyState) xkb_state_update_mask(self.m_keyState, depressed, latched, locked, 0, 0, group);
    }
    static void RepeatInfo(void* /*data*/, wl_keyboard* /*keyboard*/, std::int32_t /*rate*/, std::int32_t /*delay*/) {}
    static void AxisValue120(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*axis*/,
                             std::int32_t /*value120*/) {}
};

namespace {

const zwlr_layer_surface_v1_listener kLayerSurfaceListener = {PointerOverlay::Listeners::Configure,
                                                              PointerOverlay::Listeners::Closed};
const wl_keyboard_listener kOverlayKeyboardListener = {
    PointerOverlay::Listeners::Keymap,        PointerOverlay::Listeners::KeyboardEnter,
    PointerOverlay::Listeners::KeyboardLeave, PointerOverlay::Listeners::Key,
    PointerOverlay::Listeners::Modifiers,     PointerOverlay::Listeners::RepeatInfo,
};
const wl_pointer_listener kPointerListener = {
    PointerOverlay::Listeners::Enter,        PointerOverlay::Listeners::Leave,
    PointerOverlay::Listeners::Motion,       PointerOverlay::Listeners::Button,
    PointerOverlay::Listeners::Axis,         PointerOverlay::Listeners::Frame,
    PointerOverlay::Listeners::AxisSource,   PointerOverlay::Listeners::AxisStop,
    PointerOverlay::Listeners::AxisDiscrete, PointerOverlay::Listeners::AxisValue120,
};

// A buffer of fully transparent pixels: a fresh memory file reads as zeros.
wl_buffer* TransparentBuffer(wl_shm* shm, std::uint32_t width, std::uint32_t height) {
    // Rows follow each other without padding: 1920 x 1080 gives a stride of 7680 and a size of
    // 8294400 bytes.
    const std::size_t stride = static_cast<std::size_t>(width) * kBytesPerPixel;
    const std::size_t size = stride * height;
    const int fd = memfd_create("tapwell-overlay", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                                  static_cast<std::int32_t>(stride), WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);  // the buffer keeps the memory
    // libwayland keeps its own duplicate of the descriptor for the request, so this one can go
    // before any flush.
    close(fd);
    return buffer;
}

}  // namespace

PointerOverlay::PointerOverlay(wl_display* display, wl_compositor* compositor, wl_shm* shm,
                               zwlr_layer_shell_v1* layerShell, wl_seat* seat)
    : m_display(display), m_compositor(compositor), m_shm(shm), m_layerShell(layerShell), m_seat(seat) {
    // The seat must have the pointer capability by now; asking without it is a protocol error.
    m_pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(m_pointer, &kPointerListener, this);
}

PointerOverlay::~PointerOverlay() {
    // Hide flushes the display, so the connection must still be open when the overlay is
    // destroyed.
    Hide();
    DropKeymap();
    if (m_xkb) xkb_context_unref(m_xkb);
    if (m_keyboard) wl_keyboard_destroy(m_keyboard);
    if (m_pointer) wl_pointer_destroy(m_pointer);
}

void PointerOverlay::Show(const std::vector<OutputLayout::Placed>& outputs, bool takeKeyboard) {
    Hide();
    // Made on first need and then kept, so a later Show does not add the listener twice.
    if (takeKeyboard && !m_keyboard) {
        m_keyboard = wl_seat_get_keyboard(m_seat);
        wl_keyboard_add_listener(m_keyboard, &kOverlayKeyboardListener, this);
    }
    for (const OutputLayout::Placed& output : outputs) {
        // On the heap because the listener keeps this address: when m_surfaces grows, the
        // unique_ptr moves but the Surface does not.
        auto surface = std::make_unique<Surface>();
        surface->owner = this;
        surface->origin = output.origin;
        surface->surface = wl_compositor_create_surface(m_compositor);
        surface->layerSurface = zwlr_layer_shell_v1_get_layer_surface(
            m_layerShell, surface->surface, output.output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "tapwell-pointer");
        // The whole output, over everything, pushing nothing aside; taking
        // the keyboard from the focused window only when asked to.
        zwlr_layer_surface_v1_set_anchor(surface->layerSurface,
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // 0 x 0 leaves the size to the compositor, which the protocol allows only with opposite
        // edges anchored on both axes.
        zwlr_layer_surface_v1_set_size(surface->layerSurface, 0, 0);
        // -1 ignores the space that panels reserve, so the surface's corner is the output's
        // corner, as the sums in Enter and Motion expect.
        zwlr_layer_surface_v1_set_exclusive_zone(surface->layerSurface, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(surface->layerSurface, takeKeyboard ? 1 : 0);
        zwlr_layer_surface_v1_add_listener(surface->layerSurface, &kLayerSurfaceListener, surface.get());
        // The first commit has no buffer: the compositor answers with the size.
        wl_surface_commit(surface->surface);
        m_surfaces.push_back(std::move(surface));
    }
    // Hide leaves an untaken press or Escape in place, so both are cleared here. Show dispatches
    // no events, so nothing from the new surfaces is lost.
    m_over = false;
    m_leftPress.reset();
    m_escape = false;
    wl_display_flush(m_display);
}

void PointerOverlay::Configure(Surface& surface, std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
    // The acknowledgement must precede the commit that attaches a buffer, or the compositor raises
    // a protocol error.
    zwlr_layer_surface_v1_ack_configure(surface.layerSurface, serial);
    if (width == 0 || height == 0) return;
    // A later configure may bring another size, so the buffer is made anew. If that fails the
    // field is null, and Release will not destroy the old buffer again.
    if (surface.buffer) wl_buffer_destroy(surface.buffer);
    surface.buffer = TransparentBuffer(m_shm, width, height);
    if (!surface.buffer) return;
    wl_surface_attach(surface.surface, surface.buffer, 0, 0);
    wl_surface_damage(surface.surface, 0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    wl_surface_commit(surface.surface);
    wl_display_flush(m_display);
}

// Can run twice for one surface, when its output goes away and Hide follows: the null tests and
// resets make the second pass do nothing. The layer surface must go before the wl_surface it is
// built on.
void PointerOverlay::Release(Surface& surface) {
    if (surface.layerSurface) zwlr_layer_surface_v1_destroy(surface.layerSurface);
    if (surface.surface) wl_surface_destroy(surface.surface);
    if (surface.buffer) wl_buffer_destroy(surface.buffer);
    surface.layerSurface = nullptr;
    surface.surface = nullptr;
    surface.buffer = nullptr;
}

void PointerOverlay::Hide() {
    for (auto& surface : m_surfaces) Release(*surface);
    m_surfaces.clear();
    m_over = false;
    wl_display_flush(m_display);
}

// Both fields end null because TakeKeymap may stop right after this call; Key and Modifiers then
// find no state and ignore their events.
void PointerOverlay::DropKeymap() {
    if (m_keyState) xkb_state_unref(m_keyState);
    if (m_keymap) xkb_keymap_unref(m_keymap);
    m_keyState = nullptr;
    m_keymap = nullptr;
}

// The old map goes first, so one that can't be read leaves no map rather than a stale one. The
// caller keeps the descriptor and closes it.
void PointerOverlay::TakeKeymap(std::uint32_t format, int fd, std::uint32_t size) {
    DropKeymap();
    // A size of 0 must stop here, as `size - 1` below would wrap round to 4294967295.
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) return;
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text == MAP_FAILED) return;
    if (!m_xkb) m_xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // The text ends with a NUL within `size`.
    if (m_xkb) {
        m_keymap = xkb_keymap_new_from_buffer(m_xkb, static_cast<const char*>(text), size - 1,
                                              XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    munmap(text, size);
    if (m_keymap) m_keyState = xkb_state_new(m_keymap);
}

void PointerOverlay::HidePointerImage() {
    // A null surface means no image. The request needs the serial of the latest enter, which
    // counts only while the pointer is still over the overlay.
    if (m_over && m_pointer) wl_pointer_set_cursor(m_pointer, m_enterSerial, nullptr, 0, 0);
}

std::optional<ScreenPoint> PointerOverlay::TakeLeftPress() { return std::exchange(m_leftPress, std::nullopt); }

}  // namespace tapwell
