/*
 * Covers each output with an overlay surface and shows rectangles on it from a pixel copy kept on
 * the client's side. The constructor connects, binds the globals, creates one surface per output,
 * waits for the compositor to give each a size, then shows them all in white. Painting changes the
 * kept pixels and sends the whole surface again in a new shared-memory buffer. Events are handled
 * only inside the blocking round trips and dispatches, on the caller's thread, and the listeners
 * write straight into the shared state.
 */
#include "LayerPainter.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>

#include "platform/wayland/OutputLayout.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace tapwell::test {

// The listeners hold raw pointers to this object, so it must stay at one address; the painter
// keeps it on the heap for its whole life.
struct LayerPainter::State {
    struct Surface {
        State* state = nullptr;
        // Its origin places the surface in the layout; Paint subtracts it to get from layout to
        // surface coordinates.
        OutputLayout::Placed output;
        wl_surface* surface = nullptr;
        zwlr_layer_surface_v1* layer = nullptr;
        std::int32_t width = 0, height = 0;
        bool configured = false;
        // Row by row, width times height, with no padding. It keeps everything painted so far, so
        // a new buffer also carries the earlier rectangles.
        std::vector<Pixel> pixels;
    };

    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    OutputLayout layout;
    // Held by pointer because each layer listener keeps the address of its Surface, which must not
    // move when the vector grows.
    std::vector<std::unique_ptr<Surface>> surfaces;
    bool ready = false;

    void Show(Surface& surface);
};

namespace {

// Runs once per announced global during the constructor's round trips. The layout gets first pick;
// interfaces that nobody here uses are passed over, and a missing one shows later as a null
// pointer.
void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto& state = *static_cast<LayerPainter::State*>(data);
    if (state.layout.AddGlobal(registry, name, interface, version)) return;
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        state.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        state.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        state.layerShell =
            static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
    }
}
void GlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// The size is the compositor's answer to the 0 by 0 request in the constructor. The
// acknowledgement has to go out before the commit that attaches the first buffer, or the protocol
// treats that commit as an error.
void Configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
               std::uint32_t height) {
    auto& surface = *static_cast<LayerPainter::State::Surface*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    surface.width = static_cast<std::int32_t>(width);
    surface.height = static_cast<std::int32_t>(height);
    surface.configured = true;
}
void Closed(void* /*data*/, zwlr_layer_surface_v1* /*layer*/) {}
const zwlr_layer_surface_v1_listener kLayerListener = {Configure, Closed};

// `data` is the `shown` flag on Show's stack. A frame callback fires once, so it is destroyed
// here.
void FrameDone(void* data, wl_callback* callback, std::uint32_t /*time*/) {
    *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
}
const wl_callback_listener kFrameListener = {FrameDone};

}  // namespace

// Sends all of the surface's pixels and waits for the frame callback. Needs a configured surface
// whose pixels match its width and height.
void LayerPainter::State::Show(Surface& surface) {
    const std::size_t bytes = surface.pixels.size() * sizeof(Pixel);
    const int fd = memfd_create("tapwell-test-painter", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return;
    }
    std::memcpy(memory, surface.pixels.data(), bytes);
    // The bytes stay in the memory file after unmapping; the compositor maps the same file through
    // the descriptor.
    munmap(memory, bytes);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    // Rows are 4 bytes a pixel: at 1280 x 720 the stride is 5120 bytes and the buffer 3,686,400.
    // XRGB8888 ignores the top byte of each pixel.
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, surface.width, surface.height, surface.width * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when it
    // queued the request, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    bool shown = false;
    // The request belongs to the surface's pending state, so it must come before the commit it is
    // to report on.
    wl_callback* frame = wl_surface_frame(surface.surface);
    wl_callback_add_listener(frame, &kFrameListener, &shown);
    wl_surface_attach(surface.surface, buffer, 0, 0);
    wl_surface_damage(surface.surface, 0, 0, surface.width, surface.height);
    wl_surface_commit(surface.surface);
    // Each dispatch blocks until events arrive. A lost connection makes it return -1, which ends
    // the loop instead of hanging the test.
    while (!shown && wl_display_dispatch(display) >= 0) {
    }
    wl_display_roundtrip(display);
    wl_buffer_destroy(buffer);  // the compositor keeps what it showed
}

LayerPainter::LayerPainter(const std::string& display) : m_state(std::make_unique<State>()) {
    State& state = *m_state;
    state.display = wl_display_connect(display.c_str());
    if (!state.display) return;
    state.registry = wl_display_get_registry(state.display);
    wl_registry_add_listener(state.registry, &kRegistryListener, &state);
    // The first round trip brings the globals, which are bound as they arrive. The second brings
    // the events those new objects send in reply to being bound.
    wl_display_roundtrip(state.display);
    wl_display_roundtrip(state.display);
    if (!state.compositor || !state.shm || !state.layerShell) return;
    for (const OutputLayout::Placed& output : state.layout.Outputs()) {
        auto surface = std::make_unique<State::Surface>();
        surface->state = &state;
        surface->output = output;
        surface->surface = wl_compositor_create_surface(state.compositor);
        surface->layer = zwlr_layer_shell_v1_get_layer_surface(state.layerShell, surface->surface, output.output,
                                                               ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "tapwell-painter");
        // Anchoring to all four edges is what permits the size 0 by 0 below: the compositor then
        // stretches the surface between them.
        zwlr_layer_surface_v1_set_anchor(surface->layer,
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_size(surface->layer, 0, 0);
        // With -1 the surface ignores the space panels reserve and reaches the output's real
        // edges.
        zwlr_layer_surface_v1_set_exclusive_zone(surface->layer, -1);
        zwlr_layer_surface_v1_add_listener(surface->layer, &kLayerListener, surface.get());
        // This first commit must carry no buffer; it asks the compositor for a configure event,
        // which the round trip after the loop collects.
        wl_surface_commit(surface->surface);
        state.surfaces.push_back(std::move(surface));
    }
    wl_display_roundtrip(state.display);
    for (auto& surface : state.surfaces) {
        // One output without a usable size leaves the whole painter not ready.
        if (!surface->configured || surface->width <= 0 || surface->height <= 0) return;
        surface->pixels.assign(static_cast<std::size_t>(surface->width) * static_cast<std::size_t>(surface->height),
                               MakePixel(255, 255, 255));
        state.Show(*surface);
    }
    // With no outputs at all there is nothing to paint on, so that counts as not ready too.
    state.ready = !state.surfaces.empty();
}

// The constructor may have stopped early, hence the null checks. A layer surface goes before the
// wl_surface it gives a role to, and the connection goes last because destroying the other objects
// still uses it.
LayerPainter::~LayerPainter() {
    State& state = *m_state;
    for (auto& surface : state.surfaces) {
        if (surface->layer) zwlr_layer_surface_v1_destroy(surface->layer);
        if (surface->surface) wl_surface_destroy(surface->surface);
    }
    state.surfaces.clear();
    state.layout.Clear();
    if (state.layerShell) zwlr_layer_shell_v1_destroy(state.layerShell);
    if (state.shm) wl_shm_destroy(state.shm);
    if (state.compositor) wl_compositor_destroy(state.compositor);
    if (state.registry) wl_registry_destroy(state.registry);
    if (state.display) wl_display_disconnect(state.display);
}

bool LayerPainter::Ready() const { return m_state->ready; }

// Call it only when Ready() is true, since the pixels are allocated on the way there. An area may
// span outputs: with two of 1280 x 720 side by side, x 1270 and width 20 paints columns 1270 to
// 1279 of the first and, after subtracting the origin 1280, columns 0 to 9 of the second.
void LayerPainter::Paint(const ScreenRect& area, Pixel colour) {
    for (auto& surface : m_state->surfaces) {
        const ScreenRect part =
            Intersection(area, {surface->output.origin.x, surface->output.origin.y, surface->width, surface->height});
        // Outputs the area does not touch are neither redrawn nor waited for.
        if (part.Empty()) continue;
        for (std::int32_t y = part.y; y < part.y + part.height; ++y) {
            for (std::int32_t x = part.x; x < part.x + part.width; ++x) {
                surface->pixels[static_cast<std::size_t>(y - surface->output.origin.y) *
                                    static_cast<std::size_t>(surface->width) +
                                static_cast<std::size_t>(x - surface->output.origin.x)] = colour;
            }
        }
        // Show blocks, so the outputs change one after another and not in the same frame.
        m_state->Show(*surface);
    }
}

}  // namespace tapwell::test
