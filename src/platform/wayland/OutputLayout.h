#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/InputOps.h"

struct wl_registry;
struct wl_output;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace tapwell {

// The compositor's outputs as a Wayland client learns them from the
// registry, and their bounding box in the logical layout coordinates that
// absolute pointer motion takes: xdg-output's logical place and size where
// offered, the output's place and its mode divided by its scale otherwise.
// The Wayland backends feed it their registry's globals.
class OutputLayout {
public:
    struct Box {
        std::int32_t x = 0, y = 0, width = 0, height = 0;
    };

    OutputLayout() = default;
    ~OutputLayout();
    OutputLayout(const OutputLayout&) = delete;
    OutputLayout& operator=(const OutputLayout&) = delete;

    // Takes a global that is an output or the xdg-output manager; false for any other.
    bool AddGlobal(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    // Forgets an output the compositor removed.
    void RemoveGlobal(std::uint32_t name);
    // Destroys every object it made, before the connection goes.
    void Clear();
    // An output, its top left corner and logical size in the layout, and
    // how it is turned (wl_output.transform).
    struct Placed {
        wl_output* output = nullptr;
        ScreenPoint origin;
        ScreenSize size;
        std::int32_t transform = 0;
    };

    // The layout's bounding box; empty (0 x 0) before any output is known.
    Box Bounds() const;
    // Every output known, in the order the compositor announced them.
    std::vector<Placed> Outputs() const;
    // `p` moved into the box (which must not be empty).
    static ScreenPoint Clamp(const Box& box, ScreenPoint p);
    // The pixel that a normalised 0..65535 coordinate names over `extent`
    // pixels: the inverse of the engine's nearest(p * 65535 / extent).
    static std::int32_t NormalisedToPixel(std::int32_t normalised, std::int32_t extent);

    // The output listeners (C callbacks).
    struct Listeners;
    friend struct Listeners;

private:
    struct Output {
        std::uint32_t name = 0;  // the registry's
        wl_output* output = nullptr;
        zxdg_output_v1* xdgOutput = nullptr;
        std::int32_t x = 0, y = 0;
        std::int32_t modeWidth = 0, modeHeight = 0, scale = 1, transform = 0;
        std::optional<ScreenPoint> logicalPos;
        std::optional<ScreenSize> logicalSize;
    };

    void WatchXdgOutput(Output& output);
    static ScreenSize LogicalSize(const Output& output);

    zxdg_output_manager_v1* m_xdgOutputManager = nullptr;
    std::vector<std::unique_ptr<Output>> m_outputs;
};

}  // namespace tapwell
