#pragma once

#include <cstdint>
#include <random>

#include "engine/InputOps.h"

namespace tapwell {

// The random part of a humanised run: a click's offset from the position
// asked for, and a wait's stretch. Seeded from the system; tests seed it.
class Humaniser {
public:
    Humaniser();
    explicit Humaniser(std::uint32_t seed) : m_random(seed) {}
    void Seed(std::uint32_t seed) { m_random.seed(seed); }

    // A whole-pixel offset drawn evenly from the points at most `radius`
    // pixels from the centre; (0, 0) for a radius of 0 or less.
    ScreenPoint Offset(int radius);
    // `seconds` times a factor drawn evenly from 1 - percent/100 .. 1 +
    // percent/100; never below zero; unchanged for a percentage of 0 or less.
    double Stretch(double seconds, int percent);

    // `at` moved by `offset`. A point on the screen stays on it, at the edge
    // when the offset would leave it; a point off it (another monitor) is
    // moved as it is.
    static ScreenPoint Moved(ScreenPoint at, ScreenPoint offset, ScreenSize screen);

private:
    std::mt19937 m_random;
};

}  // namespace tapwell
