/*
 * Turns a step's texts and coordinates into mouse and keyboard input. Both click functions share
 * ClickTimes, and GlideTo works in absolute units that run from 0 to 65535 across the screen. The
 * event loop is pumped after each click and each glide move, so other handlers can run in between
 * and change what the caller is working on.
 */
#include "engine/Clicks.h"

#include <algorithm>
#include <cstdlib>

#include "common/NumberText.h"
#include "engine/KeyDescription.h"

namespace tapwell {
namespace {

void ClickTimes(InputOps& input, EventLoop& loop, std::string_view countText, bool left) {
    const std::int16_t count = ToInt16(countText);
    // i is an int so that it can pass a count of 32767; a 16-bit counter never could.
    for (int i = 1; i <= count; ++i) {
        if (left) {
            input.ClickLeft();
        } else {
            input.ClickRight();
        }
        loop.Pump();
    }
}

std::int32_t Nearest(double value) { return static_cast<std::int32_t>(RoundHalfEven(value)); }

int Sign(std::int32_t v) { return (v > 0) - (v < 0); }

}  // namespace

void ClickLeftTimes(InputOps& input, EventLoop& loop, std::string_view countText) {
    ClickTimes(input, loop, countText, true);
}

void ClickRightTimes(InputOps& input, EventLoop& loop, std::string_view countText) {
    ClickTimes(input, loop, countText, false);
}

void GlideTo(InputOps& input, EventLoop& loop, std::int16_t x, std::int16_t y) {
    const ScreenSize screen = input.GetScreenSize();
    // Both sizes are divisors below, and a zero width would also make the clamp range invalid.
    if (screen.width <= 0 || screen.height <= 0) return;
    const double w = screen.width, h = screen.height;
    // A position recorded on another monitor can never be reached: aim at the
    // nearest point of the primary screen instead.
    const std::int32_t cx = std::clamp<std::int32_t>(x, 0, screen.width - 1);
    const std::int32_t cy = std::clamp<std::int32_t>(y, 0, screen.height - 1);
    // Pixels become absolute units: on a screen 1920 wide, x = 960 gives 32767.5, which rounds to
    // the even 32768.
    const std::int32_t tx = Nearest(cx * 65535.0 / w), ty = Nearest(cy * 65535.0 / h);
    // One pixel in absolute units, 34 for a width of 1920, so a step of two pixels is 68.
    const std::int32_t sx = Nearest(65535.0 / w), sy = Nearest(65535.0 / h);
    for (;;) {
        const ScreenPoint p = input.GetCursorPos();
        const std::int32_t px = Nearest(p.x * 65535.0 / w), py = Nearest(p.y * 65535.0 / h);
        const std::int32_t dx = tx - px, dy = ty - py;
        // Once both axes are less than one step away, the target itself is sent instead of a step
        // that could pass it.
        const bool last = std::abs(dx) < 2 * sx && std::abs(dy) < 2 * sy;
        const std::int32_t nx = last ? tx : px + Sign(dx) * 2 * sx;
        const std::int32_t ny = last ? ty : py + Sign(dy) * 2 * sy;
        const bool moved = input.MoveAbsolute(nx, ny);
        loop.Pump();
        if (last || !moved) return;
    }
}

bool SendKeys(InputOps& input, std::string_view keys, bool wait) {
    // The whole text is parsed before anything is sent, so bad notation throws with no key typed.
    return input.SendKeyStrokes(ParseKeyDescription(keys), wait);
}

}  // namespace tapwell
