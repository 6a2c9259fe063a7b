#include "platform/win32/AbsoluteMove.h"

#include <algorithm>

namespace tapwell {
namespace {

constexpr std::int64_t kSpan = 65536;

// The primary pixel a normalised coordinate names: the engine writes pixel p as
// nearest(p * 65535 / extent), and the nearest pixel back undoes that exactly.
std::int64_t PrimaryPixel(std::int32_t normalised, std::int32_t origin, std::int32_t extent) {
    if (extent <= 0) return origin;
    const std::int64_t n = std::clamp<std::int64_t>(normalised, 0, kSpan - 1);
    const std::int64_t pixel = (2 * n * extent + (kSpan - 1)) / (2 * (kSpan - 1));
    return origin + std::min<std::int64_t>(pixel, extent - 1);
}

// The smallest virtual-screen coordinate that maps onto `pixel`.
std::int32_t ToVirtual(std::int64_t pixel, std::int32_t origin, std::int32_t extent) {
    if (extent <= 0) return 0;
    const std::int64_t offset = std::clamp<std::int64_t>(pixel - origin, 0, extent - 1);
    return static_cast<std::int32_t>(std::min<std::int64_t>((offset * kSpan + extent - 1) / extent, kSpan - 1));
}

}  // namespace

NormalisedPoint PrimaryToVirtualDesk(std::int32_t nx, std::int32_t ny, const DesktopRect& primary,
                                     const DesktopRect& virtualScreen) {
    return {ToVirtual(PrimaryPixel(nx, primary.left, primary.width), virtualScreen.left, virtualScreen.width),
            ToVirtual(PrimaryPixel(ny, primary.top, primary.height), virtualScreen.top, virtualScreen.height)};
}

std::int32_t VirtualDeskPixel(std::int32_t normalised, std::int32_t origin, std::int32_t extent) {
    const std::int64_t n = std::clamp<std::int64_t>(normalised, 0, kSpan - 1);
    return static_cast<std::int32_t>(origin + n * extent / kSpan);
}

}  // namespace tapwell
