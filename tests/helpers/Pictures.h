/*
 * Computes test images in memory, with no picture files to load. The noise and desktop pictures
 * seed a generator of their own in each call, so no state passes between calls; the button picture
 * uses no randomness.
 */
#pragma once

#include <cstdint>
#include <random>

#include "common/Image.h"

namespace tapwell::test {

// Random pixels, the same for the same seed.
inline Image NoiseImage(std::int32_t w, std::int32_t h, std::uint32_t seed) {
    Image image(w, h);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(0, 255);
    for (Pixel& p : image.pixels) p = MakePixel(level(random), level(random), level(random));
    return image;
}

// Something like a button: a frame, a shaded face and a mark in the middle.
inline Image ButtonImage(std::int32_t w, std::int32_t h, Pixel face = MakePixel(40, 110, 200)) {
    Image image(w, h, face);
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            Pixel& p = image.At(x, y);
            // From 0 in the top row to 60 in the bottom one; a height of 1 divides by 1, not 0.
            // With h = 31, row 15 has shade 30 and turns the default face into 55, 120, 170.
            const int shade = 60 * y / (h > 1 ? h - 1 : 1);
            p = MakePixel(PixelRed(face) + shade / 2, PixelGreen(face) + shade / 3, PixelBlue(face) - shade);
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) p = MakePixel(20, 20, 20);
            const int dx = x - w / 2, dy = y - h / 2;
            // A disc without its lower left quarter, drawn over the frame where they meet; 48 x 24
            // gives 1152 / 24 = 48, a radius just under 7.
            if (dx * dx + dy * dy < (w * h) / 24 && (dx > 0 || dy < 0)) p = MakePixel(250, 250, 240);
        }
    }
    return image;
}

// A desktop-like screen: a plain backdrop with a few windows of text-like marks.
inline Image DesktopImage(std::int32_t w, std::int32_t h, std::uint32_t seed) {
    Image image(w, h, MakePixel(50, 90, 120));
    std::mt19937 random(seed);
    for (int window = 0; window < 6; ++window) {
        // Needs w and h of at least 3, or the remainder is by zero. Each side stays under 7/12 of
        // the screen's, so the window fits wholly inside.
        const std::int32_t ww = w / 4 + static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(w / 3));
        const std::int32_t wh = h / 4 + static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(h / 3));
        const std::int32_t wx = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(w - ww));
        const std::int32_t wy = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(h - wh));
        for (std::int32_t y = wy; y < wy + wh; ++y) {
            for (std::int32_t x = wx; x < wx + ww; ++x) {
                const bool title = y - wy < 20;
                // Nine rows of every 14 carry marks. In such a row at y = 100 with seed 0, x = 0
                // gives 300 % 11 = 3, a mark; x = 1 gives 10, none.
                const bool mark = !title && (y - wy) % 14 < 9 && (x * 7 + y * 3 + static_cast<int>(seed)) % 11 < 4;
                image.At(x, y) = title  ? MakePixel(200, 200, 215)
                                 : mark ? MakePixel(30, 30, 30)
                                        : MakePixel(245, 245, 245);
            }
        }
    }
    return image;
}

}  // namespace tapwell::test
