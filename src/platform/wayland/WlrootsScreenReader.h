#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ScreenReader.h"
#include "platform/wayland/OutputLayout.h"

struct wl_display;
struct wl_registry;
struct wl_shm;
struct wl_buffer;
struct zwlr_screencopy_manager_v1;

namespace tapwell {

// The screen of a wlroots compositor (sway and others) through its screen
// copy (zwlr_screencopy_manager_v1), on a Wayland connection of its own: each
// output's part of the area asked is copied (capture_output_region) into a
// shared-memory buffer kept for the next read of the same size, and brought
// to the layout's logical pixels, those the pointer moves in, from the
// output's own (a scaled output has more).
class WlrootsScreenReader final : public ScreenReader {
public:
    // `displayName` null: $WAYLAND_DISPLAY. Null with `problem` set when the
    // compositor cannot be reached; a compositor without screen copy gives a
    // reader whose CannotRead says so.
    static std::unique_ptr<WlrootsScreenReader> Open(const char* displayName, std::string& problem);
    ~WlrootsScreenReader() override;
    WlrootsScreenReader(const WlrootsScreenReader&) = delete;
    WlrootsScreenReader& operator=(const WlrootsScreenReader&) = delete;

    ScreenSize Size() override;
    std::string CannotRead() override;
    ScreenRead Read(const ScreenRect& area, Image& into) override;

    // The registry's callbacks and the frames' (C callbacks).
    struct Listeners;
    friend struct Listeners;

private:
    struct Frame;
    struct Buffer;
    explicit WlrootsScreenReader(wl_display* display);
    // Handles what the compositor sent, waiting for it up to `timeout`
    // until `done` holds; false when the time ran out or the connection broke.
    template <typename Done>
    bool DispatchUntil(Done done, std::chrono::milliseconds timeout);
    ScreenRead ReadFromOutput(const OutputLayout::Placed& output, const ScreenRect& part, const ScreenRect& area,
                              Image& into);
    bool PrepareBuffer(std::uint32_t format, std::int32_t width, std::int32_t height, std::int32_t stride);

    wl_display* m_display;
    wl_registry* m_registry = nullptr;
    wl_shm* m_shm = nullptr;
    zwlr_screencopy_manager_v1* m_manager = nullptr;
    std::uint32_t m_managerVersion = 0;
    OutputLayout m_layout;
    std::unique_ptr<Buffer> m_buffer;
    bool m_broken = false;
};

}  // namespace tapwell
