#include "platform/portal/CompositorKeymap.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>
#include <string>
#include <utility>

namespace tapwell {

namespace {

struct Fetching {
    bool keyboardWanted = true;
    std::optional<std::uint32_t> capabilities;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    std::optional<std::string> keymap;
};

void SeatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto* fetching = static_cast<Fetching*>(data);
    fetching->capabilities = capabilities;
    if (fetching->keyboardWanted && (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !fetching->keyboard) {
        fetching->keyboard = wl_seat_get_keyboard(seat);
        static const wl_keyboard_listener kKeymapKeyboardListener = {
            [](void* d, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
                auto* f = static_cast<Fetching*>(d);
                if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
                    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
                    if (mapped != MAP_FAILED) {
                        const char* text = static_cast<const char*>(mapped);
                        f->keymap = std::string(text, strnlen(text, size));
                        munmap(mapped, size);
                    }
                }
                close(fd);
            },
            [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
            [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
            [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
            [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
            [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
        };
        wl_keyboard_add_listener(fetching->keyboard, &kKeymapKeyboardListener, fetching);
    }
}

void SeatName(void* /*data*/, wl_seat* /*seat*/, const char* /*name*/) {}

const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto* fetching = static_cast<Fetching*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) != 0 || fetching->seat) return;
    fetching->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
    wl_seat_add_listener(fetching->seat, &kSeatListener, fetching);
}

void GlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener kKeymapRegistryListener = {Global, GlobalRemove};

}  // namespace

std::optional<std::uint32_t> CompositorKeymap::SeatCapabilities(const char* displayName) {
    wl_display* display = wl_display_connect(displayName);
    if (!display) return std::nullopt;
    Fetching fetching;
    fetching.keyboardWanted = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kKeymapRegistryListener, &fetching);
    // The globals, then the seat's capabilities.
    if (wl_display_roundtrip(display) >= 0) wl_display_roundtrip(display);
    if (fetching.seat) wl_seat_destroy(fetching.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return fetching.capabilities;
}

std::optional<CompositorKeymap> CompositorKeymap::Fetch(const char* displayName) {
    wl_display* display = wl_display_connect(displayName);
    if (!display) return std::nullopt;
    Fetching fetching;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kKeymapRegistryListener, &fetching);
    // The globals, the seat's capabilities, the keyboard's map.
    for (int i = 0; i < 3 && !fetching.keymap; ++i) {
        if (wl_display_roundtrip(display) < 0) break;
    }
    if (fetching.keyboard) wl_keyboard_destroy(fetching.keyboard);
    if (fetching.seat) wl_seat_destroy(fetching.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!fetching.keymap) return std::nullopt;

    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context) return std::nullopt;
    xkb_keymap* keymap = xkb_keymap_new_from_string(context, fetching.keymap->c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
    std::set<std::uint32_t> keysyms;
    if (keymap) {
        const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
        for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= last; ++code) {
            const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, code, 0);
            for (xkb_level_index_t level = 0; level < levels && level < 3; ++level) {
                const xkb_keysym_t* syms = nullptr;
                const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms);
                for (int i = 0; i < count; ++i) keysyms.insert(syms[i]);
            }
        }
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    if (keysyms.empty()) return std::nullopt;
    return CompositorKeymap(std::move(keysyms));
}

}  // namespace tapwell
