/*
 * Connects to a compositor as an ordinary Wayland client and turns moves and left-button changes
 * into virtual pointer events. The constructor gathers the globals through the registry listener
 * and creates the pointer; a return before that leaves it null, so Ready() is false and moves and
 * button calls fail without sending anything. Each event is sent with a frame and followed by a
 * roundtrip, whose result becomes the caller's.
 */
#include "DragPointer.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/wayland/OutputLayout.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace tapwell::test {

struct DragPointer::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    zwlr_virtual_pointer_v1* pointer = nullptr;
    OutputLayout layout;

    // The events' time in milliseconds, on the clock the backend's pointer uses.
    static std::uint32_t Now() {
        // Wayland event times are 32 bits wide, so the cast wraps after about 49.7 days of clock
        // time; only differences between times matter.
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    }
    // Does not check the pointer itself, so callers must have seen Ready() return true first. The
    // frame marks the end of the event group; a negative roundtrip means the connection has
    // failed.
    bool Button(std::uint32_t state) {
        zwlr_virtual_pointer_v1_button(pointer, Now(), BTN_LEFT, state);
        zwlr_virtual_pointer_v1_frame(pointer);
        return wl_display_roundtrip(display) >= 0;
    }
};

namespace {

// Runs inside the constructor's roundtrips, once for each global announced. The layout is offered
// every global first, and one it accepts goes no further. Of several seats the first is kept.
void DragGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto& state = *static_cast<DragPointer::State*>(data);
    if (state.layout.AddGlobal(registry, name, interface, version)) return;
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !state.seat) {
        state.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        state.manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}
// Must exist though it does nothing: libwayland aborts when an event arrives whose listener entry
// is null.
void DragGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}
const wl_registry_listener kDragRegistryListener = {DragGlobal, DragGlobalRemove};

}  // namespace

DragPointer::DragPointer(const std::string& display) : m_state(std::make_unique<State>()) {
    State& state = *m_state;
    state.display = wl_display_connect(display.c_str());
    if (!state.display) return;
    state.registry = wl_display_get_registry(state.display);
    wl_registry_add_listener(state.registry, &kDragRegistryListener, &state);
    // The globals, then the outputs' descriptions.
    if (wl_display_roundtrip(state.display) < 0 || wl_display_roundtrip(state.display) < 0) return;
    if (!state.seat || !state.manager) return;
    state.pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(state.manager, state.seat);
    if (wl_display_roundtrip(state.display) < 0) return;
    // The compositor drops the first events of a device it has only just made.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
}

DragPointer::~DragPointer() {
    State& state = *m_state;
    if (!state.display) return;
    if (state.pointer) zwlr_virtual_pointer_v1_destroy(state.pointer);
    if (state.manager) zwlr_virtual_pointer_manager_v1_destroy(state.manager);
    if (state.seat) wl_seat_destroy(state.seat);
    state.layout.Clear();
    if (state.registry) wl_registry_destroy(state.registry);
    // Disconnecting does not flush queued requests, so this roundtrip delivers the destroy
    // requests first.
    wl_display_roundtrip(state.display);
    wl_display_disconnect(state.display);
}

bool DragPointer::Ready() const { return m_state->pointer && m_state->layout.Bounds().width > 0; }

bool DragPointer::MoveTo(ScreenPoint at) {
    State& state = *m_state;
    if (!Ready()) return false;
    const OutputLayout::Box box = state.layout.Bounds();
    const ScreenPoint inside = OutputLayout::Clamp(box, at);
    // The protocol takes unsigned offsets within an extent, while layout places may be negative.
    // With a box at x=-1280 and 2560 wide, x=100 is sent as 1380 of 2560.
    zwlr_virtual_pointer_v1_motion_absolute(state.pointer, State::Now(), static_cast<std::uint32_t>(inside.x - box.x),
                                            static_cast<std::uint32_t>(inside.y - box.y),
                                            static_cast<std::uint32_t>(box.width),
                                            static_cast<std::uint32_t>(box.height));
    zwlr_virtual_pointer_v1_frame(state.pointer);
    return wl_display_roundtrip(state.display) >= 0;
}

bool DragPointer::LeftDown() { return Ready() && m_state->Button(WL_POINTER_BUTTON_STATE_PRESSED); }

bool DragPointer::LeftUp() { return Ready() && m_state->Button(WL_POINTER_BUTTON_STATE_RELEASED); }

}  // namespace tapwell::test
