/*
 * Tracks the compositor's outputs and works out where each lies in the layout and how large it is.
 * AddGlobal binds the outputs and the xdg-output manager as they are announced, and WatchXdgOutput
 * pairs them in whichever order they come. The listeners write the events' values into the
 * matching Output, and Outputs and Bounds compute from what has arrived so far. Position and size
 * from xdg-output win over those from wl_output, which serve as the fallback.
 */
#include "platform/wayland/OutputLayout.h"

#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "xdg-output-unstable-v1-client-protocol.h"

namespace tapwell {

// The callbacks that libwayland calls; `data` is the Output that was given when the listener was
// added.
struct OutputLayout::Listeners {
    static Output& OutputOf(void* data) { return *static_cast<Output*>(data); }

    static void Geometry(void* data, wl_output* /*output*/, std::int32_t x, std::int32_t y, std::int32_t /*mmWidth*/,
                         std::int32_t /*mmHeight*/, std::int32_t /*subpixel*/, const char* /*make*/,
                         const char* /*model*/, std::int32_t transform) {
        OutputOf(data).x = x;
        OutputOf(data).y = y;
        OutputOf(data).transform = transform;
    }
    static void Mode(void* data, wl_output* /*output*/, std::uint32_t flags, std::int32_t width, std::int32_t height,
                     std::int32_t /*refresh*/) {
        // An output may announce several modes; the size comes from the current one.
        if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
        OutputOf(data).modeWidth = width;
        OutputOf(data).modeHeight = height;
    }
    // Nothing to commit here: the other handlers write straight into the Output.
    static void Done(void* /*data*/, wl_output* /*output*/) {}
    static void Scale(void* data, wl_output* /*output*/, std::int32_t factor) {
        // Kept at 1 or more because LogicalSize divides by it.
        OutputOf(data).scale = std::max(1, factor);
    }
    // wl_output sends names and descriptions from version 4 on, while AddGlobal binds at most 3;
    // these two fill their places in the table.
    static void Name(void* /*data*/, wl_output* /*output*/, const char* /*name*/) {}
    static void Description(void* /*data*/, wl_output* /*output*/, const char* /*description*/) {}

    static void LogicalPosition(void* data, zxdg_output_v1* /*output*/, std::int32_t x, std::int32_t y) {
        OutputOf(data).logicalPos = ScreenPoint{x, y};
    }
    static void LogicalSize(void* data, zxdg_output_v1* /*output*/, std::int32_t width, std::int32_t height) {
        OutputOf(data).logicalSize = ScreenSize{width, height};
    }
    static void XdgDone(void* /*data*/, zxdg_output_v1* /*output*/) {}
    static void XdgName(void* /*data*/, zxdg_output_v1* /*output*/, const char* /*name*/) {}
    static void XdgDescription(void* /*data*/, zxdg_output_v1* /*output*/, const char* /*description*/) {}
};

namespace {

// The order is that of the protocol's events, since libwayland finds the handler by its position.
const wl_output_listener kOutputListener = {
    OutputLayout::Listeners::Geometry, OutputLayout::Listeners::Mode, OutputLayout::Listeners::Done,
    OutputLayout::Listeners::Scale,    OutputLayout::Listeners::Name, OutputLayout::Listeners::Description,
};
const zxdg_output_v1_listener kXdgOutputListener = {
    OutputLayout::Listeners::LogicalPosition, OutputLayout::Listeners::LogicalSize,    OutputLayout::Listeners::XdgDone,
    OutputLayout::Listeners::XdgName,         OutputLayout::Listeners::XdgDescription,
};

}  // namespace

OutputLayout::~OutputLayout() { Clear(); }

void OutputLayout::Clear() {
    // Each xdg_output goes before the wl_output it describes, and the manager last. The Wayland
    // connection must still be open, as these proxies belong to it.
    for (auto& output : m_outputs) {
        if (output->xdgOutput) zxdg_output_v1_destroy(output->xdgOutput);
        wl_output_destroy(output->output);
    }
    m_outputs.clear();
    if (m_xdgOutputManager) zxdg_output_manager_v1_destroy(m_xdgOutputManager);
    // Null again, so that a second Clear, such as the destructor's, does not destroy the manager
    // twice.
    m_xdgOutputManager = nullptr;
}

bool OutputLayout::AddGlobal(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto output = std::make_unique<Output>();
        output->name = name;
        // Binding a higher version than the compositor offers is a protocol error, hence the
        // smaller of the two.
        output->output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min<std::uint32_t>(version, 3)));
        // The listener keeps this raw pointer. It stays valid when the unique_ptr moves into the
        // vector and when the vector grows, because the Output itself does not move.
        wl_output_add_listener(output->output, &kOutputListener, output.get());
        WatchXdgOutput(*output);
        m_outputs.push_back(std::move(output));
        return true;
    }
    if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        // A second manager is not bound, but still reported as handled.
        if (m_xdgOutputManager) return true;
        m_xdgOutputManager = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min<std::uint32_t>(version, 3)));
        // Outputs announced before the manager get their xdg_output now; later ones get it as they
        // are added.
        for (auto& output : m_outputs) WatchXdgOutput(*output);
        return true;
    }
    return false;
}

void OutputLayout::RemoveGlobal(std::uint32_t name) {
    auto it = std::find_if(m_outputs.begin(), m_outputs.end(), [name](const auto& o) { return o->name == name; });
    if (it == m_outputs.end()) return;
    if ((*it)->xdgOutput) zxdg_output_v1_destroy((*it)->xdgOutput);
    wl_output_destroy((*it)->output);
    m_outputs.erase(it);
}

void OutputLayout::WatchXdgOutput(Output& output) {
    if (!m_xdgOutputManager || output.xdgOutput) return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(m_xdgOutputManager, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

std::vector<OutputLayout::Placed> OutputLayout::Outputs() const {
    std::vector<Placed> placed;
    for (const auto& output : m_outputs) {
        // The wl_output pointer is only lent: RemoveGlobal or Clear destroys it. Outputs of empty
        // size are listed too, though Bounds skips them.
        placed.push_back({output->output, output->logicalPos ? *output->logicalPos : ScreenPoint{output->x, output->y},
                          LogicalSize(*output), output->transform});
    }
    return placed;
}

ScreenSize OutputLayout::LogicalSize(const Output& output) {
    if (output.logicalSize) return *output.logicalSize;
    // Without xdg-output: the mode divided by the scale, turned a quarter when the output is.
    const bool turned = output.transform % 2 == 1;
    return {(turned ? output.modeHeight : output.modeWidth) / output.scale,
            (turned ? output.modeWidth : output.modeHeight) / output.scale};
}

OutputLayout::Box OutputLayout::Bounds() const {
    bool any = false;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    for (const auto& output : m_outputs) {
        ScreenPoint at{output->x, output->y};
        if (output->logicalPos) at = *output->logicalPos;
        const ScreenSize size = LogicalSize(*output);
        if (size.width <= 0 || size.height <= 0) continue;
        if (!any) {
            // The first output sets the edges, since starting from 0 would stretch a layout that
            // begins at x = 100 back to the origin.
            left = at.x, top = at.y, right = at.x + size.width, bottom = at.y + size.height;
            any = true;
        } else {
            left = std::min(left, at.x), top = std::min(top, at.y);
            right = std::max(right, at.x + size.width), bottom = std::max(bottom, at.y + size.height);
        }
    }
    if (!any) return {};
    // Outputs of 1920 x 1080 at (0, 0) and 1280 x 1024 at (1920, 0) give a box at (0, 0) of 3200 x
    // 1080; gaps between outputs count as inside.
    return {left, top, right - left, bottom - top};
}

ScreenPoint OutputLayout::Clamp(const Box& box, ScreenPoint p) {
    // The far edge is exclusive: a box at 0 that is 1920 wide allows 0 to 1919. The box must be at
    // least 1 x 1, since std::clamp needs its lower bound not to exceed its upper.
    return {std::clamp(p.x, box.x, box.x + box.width - 1), std::clamp(p.y, box.y, box.y + box.height - 1)};
}

std::int32_t OutputLayout::NormalisedToPixel(std::int32_t normalised, std::int32_t extent) {
    const double clamped = std::clamp(normalised, 0, 65535);
    // In double, as the product can exceed 32 bits. With an extent of 1920, 32768 gives 960.01 and
    // so 960.
    const auto pixel = static_cast<std::int32_t>(std::nearbyint(clamped * extent / 65535.0));
    // The top value 65535 comes out as the extent itself, 1920, one past the last pixel, and is
    // brought back to 1919. The extent must be at least 1.
    return std::clamp(pixel, 0, extent - 1);
}

}  // namespace tapwell
