#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tapwell {

// One pixel as 32 bits: alpha in the top byte, then red, green and blue in
// the lowest (0xAARRGGBB, the byte order BGRA in memory on the machines we
// build for, as X11 images and Windows DIBs hold them). A screen's pixels
// are opaque; a picture read from a file may carry transparency.
using Pixel = std::uint32_t;

inline constexpr int PixelRed(Pixel p) { return static_cast<int>((p >> 16) & 0xFF); }
inline constexpr int PixelGreen(Pixel p) { return static_cast<int>((p >> 8) & 0xFF); }
inline constexpr int PixelBlue(Pixel p) { return static_cast<int>(p & 0xFF); }
inline constexpr int PixelAlpha(Pixel p) { return static_cast<int>(p >> 24); }
inline constexpr Pixel MakePixel(int r, int g, int b, int a = 255) {
    return (static_cast<Pixel>(a & 0xFF) << 24) | (static_cast<Pixel>(r & 0xFF) << 16) |
           (static_cast<Pixel>(g & 0xFF) << 8) | static_cast<Pixel>(b & 0xFF);
}
// The window system's colour word (red in the lowest byte) as an opaque pixel, and back.
inline constexpr Pixel PixelFromColourWord(std::int32_t word) {
    return MakePixel(word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF);
}
inline constexpr std::int32_t ColourWordFromPixel(Pixel p) {
    return PixelRed(p) | (PixelGreen(p) << 8) | (PixelBlue(p) << 16);
}

// A picture: rows top to bottom, each row left to right.
struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<Pixel> pixels;

    Image() = default;
    Image(std::int32_t w, std::int32_t h, Pixel fill = MakePixel(0, 0, 0))
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

    bool Empty() const { return width <= 0 || height <= 0; }
    Pixel At(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    Pixel& At(std::int32_t x, std::int32_t y) {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    bool operator==(const Image&) const = default;
};

// Copies `from` into `into` with its top-left corner at (x, y); what falls
// outside `into` is left out.
inline void PasteImage(Image& into, const Image& from, std::int32_t x, std::int32_t y) {
    for (std::int32_t row = 0; row < from.height; ++row) {
        const std::int32_t ty = y + row;
        if (ty < 0 || ty >= into.height) continue;
        for (std::int32_t col = 0; col < from.width; ++col) {
            const std::int32_t tx = x + col;
            if (tx >= 0 && tx < into.width) into.At(tx, ty) = from.At(col, row);
        }
    }
}

}  // namespace tapwell
