/*
 * Composes a screen picture on demand. Show, Fill and Flicker only append layers; Read starts from
 * the backdrop and paints over it, in order of insertion, the layers that are live at the loop's
 * current time.
 */
#include "platform/fake/FakeScreen.h"

#include <utility>

namespace tapwell {

FakeScreen::FakeScreen(const EventLoop& loop, ScreenSize size, Pixel backdrop)
    : m_loop(loop), m_size(size), m_backdrop(backdrop | 0xFF000000u) {}

void FakeScreen::Show(Image picture, ScreenPoint where, TimePoint from, std::optional<TimePoint> until) {
    for (Pixel& p : picture.pixels) p |= 0xFF000000u;  // a screen shows no transparency
    m_layers.push_back({std::move(picture), where, from, until, std::nullopt, {}});
}

void FakeScreen::Fill(const ScreenRect& area, Pixel colour, TimePoint from, std::optional<TimePoint> until) {
    Show(Image(area.width, area.height, colour), {area.x, area.y}, from, until);
}

void FakeScreen::Flicker(ScreenPoint where, Pixel first, Pixel second, Clock::duration period, TimePoint from) {
    // The missing end time makes the pixel flicker for good.
    m_layers.push_back({Image(1, 1, first | 0xFF000000u), where, from, std::nullopt, second | 0xFF000000u, period});
}

Pixel FakeScreen::PixelAt(const Layer& layer, std::int32_t x, std::int32_t y, TimePoint now) const {
    const Pixel p = layer.picture.At(x - layer.where.x, y - layer.where.y);
    // A plain layer has no second colour; a period of zero must stop here too, as the next line
    // divides by it.
    if (!layer.other || layer.period <= Clock::duration::zero()) return p;
    // With a period of 100 ms, 250 ms after the start gives 2, even, so the first colour; 150 ms
    // gives 1, the second.
    return ((now - layer.from) / layer.period) % 2 == 0 ? p : *layer.other;
}

ScreenRead FakeScreen::Read(const ScreenRect& area, Image& into) {
    // Noted before the checks, so refused reads count too; those leave `into` untouched.
    m_reads.push_back(area);
    m_readTimes.push_back(m_loop.Now());
    if (!m_unreadable.empty()) return ScreenRead::Failed(m_unreadable);
    if (!ScreenRect{0, 0, m_size.width, m_size.height}.Contains(area)) {
        return ScreenRead::Failed("the area " + std::to_string(area.width) + " x " + std::to_string(area.height) +
                                  " at " + std::to_string(area.x) + "," + std::to_string(area.y) +
                                  " is not on the screen");
    }
    const TimePoint now = m_loop.Now();
    into = Image(area.width, area.height, m_backdrop);
    for (const Layer& layer : m_layers) {
        // The end is exclusive: a picture ending at the moment another starts is never shown
        // together with it.
        if (now < layer.from || (layer.until && now >= *layer.until)) continue;
        // Clipping keeps both indices in range: for an area at 10,10 and a 5 x 5 picture at 8,8,
        // column 10 is picture column 2 and result column 0.
        const ScreenRect shown =
            Intersection(area, {layer.where.x, layer.where.y, layer.picture.width, layer.picture.height});
        for (std::int32_t y = shown.y; y < shown.y + shown.height; ++y) {
            for (std::int32_t x = shown.x; x < shown.x + shown.width; ++x) {
                into.At(x - area.x, y - area.y) = PixelAt(layer, x, y, now);
            }
        }
    }
    return ScreenRead::Done();
}

}  // namespace tapwell
