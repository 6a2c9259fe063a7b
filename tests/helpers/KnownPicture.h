#pragma once

#include <cstdint>

#include "common/Image.h"

namespace tapwell::test {

// The picture the target programs show on request (--show X,Y,MS), and that
// the tests look for: 64 x 64 pixels of bands and a diagonal, none of them
// white (the targets' ground), so that it is found at one place only. Pure
// arithmetic: the X11, Wayland and Windows targets draw the same pixels.
inline constexpr std::int32_t kKnownPictureSide = 64;

inline Pixel KnownPicturePixel(std::int32_t x, std::int32_t y) {
    const int red = (x * 4 + y) & 0xFF;
    const int green = (y * 4 + 40) & 0xFF;
    const int blue = ((x ^ y) * 3) & 0x7F;
    if (x == y || x + y == kKnownPictureSide - 1) return MakePixel(200, 30, 30);
    return MakePixel(red & 0xEF, green & 0xEF, blue);
}

inline Image KnownPicture() {
    Image image(kKnownPictureSide, kKnownPictureSide);
    for (std::int32_t y = 0; y < kKnownPictureSide; ++y) {
        for (std::int32_t x = 0; x < kKnownPictureSide; ++x) image.At(x, y) = KnownPicturePixel(x, y);
    }
    return image;
}

}  // namespace tapwell::test
