#include "engine/Humaniser.h"

#include <algorithm>

namespace tapwell {

Humaniser::Humaniser() : m_random(std::random_device{}()) {}

ScreenPoint Humaniser::Offset(int radius) {
    if (radius <= 0) return {};
    // Drawn from the square and kept when inside the circle: every point of
    // the circle is as likely as any other.
    std::uniform_int_distribution<int> coordinate(-radius, radius);
    for (;;) {
        const int dx = coordinate(m_random), dy = coordinate(m_random);
        if (dx * dx + dy * dy <= radius * radius) return {dx, dy};
    }
}

double Humaniser::Stretch(double seconds, int percent) {
    if (percent <= 0 || !(seconds > 0)) return seconds;
    std::uniform_real_distribution<double> factor(1.0 - percent / 100.0, 1.0 + percent / 100.0);
    return std::max(0.0, seconds * factor(m_random));
}

ScreenPoint Humaniser::Moved(ScreenPoint at, ScreenPoint offset, ScreenSize screen) {
    ScreenPoint moved{at.x + offset.x, at.y + offset.y};
    const bool onScreen = at.x >= 0 && at.y >= 0 && at.x < screen.width && at.y < screen.height;
    if (onScreen) {
        moved.x = std::clamp(moved.x, 0, screen.width - 1);
        moved.y = std::clamp(moved.y, 0, screen.height - 1);
    }
    return moved;
}

}  // namespace tapwell
