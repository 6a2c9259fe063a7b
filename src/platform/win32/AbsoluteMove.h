#pragma once

#include <cstdint>

namespace tapwell {

// A rectangle of the desktop in pixels; the virtual screen's left and top are
// negative when a monitor lies left of or above the primary one.
struct DesktopRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct NormalisedPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The engine's absolute moves are normalised over the primary screen (0..65535
// spans it); the system's, sent with MOUSEEVENTF_VIRTUALDESK, over the virtual
// screen. Gives the virtual-screen point for the primary-screen point (nx, ny):
// the pixel it names on the primary screen (the nearest one, so that the
// engine's pixel comes back exactly; values outside 0..65535 are held to the
// screen's edges, so a move never leaves it for a monitor beside it), written so
// that the system's mapping, left + floor(v * width / 65536), gives that pixel back.
NormalisedPoint PrimaryToVirtualDesk(std::int32_t nx, std::int32_t ny, const DesktopRect& primary,
                                     const DesktopRect& virtualScreen);

// The pixel the system puts the pointer on for a virtual-screen point:
// origin + floor(normalised * extent / 65536).
std::int32_t VirtualDeskPixel(std::int32_t normalised, std::int32_t origin, std::int32_t extent);

}  // namespace tapwell
