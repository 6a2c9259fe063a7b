#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/EventLoop.h"
#include "engine/ScreenReader.h"

namespace tapwell {

// A scripted screen for tests in virtual time: a plain backdrop, with
// pictures that show from one moment until another, and colours that flicker
// at a point, all in the time of the event loop given. It notes every area
// read, so a test can see that a wait read only what it needed.
class FakeScreen : public ScreenReader {
public:
    FakeScreen(const EventLoop& loop, ScreenSize size, Pixel backdrop = MakePixel(0, 0, 0));

    ScreenSize Size() override { return m_size; }
    std::string CannotRead() override { return m_unreadable; }
    ScreenRead Read(const ScreenRect& area, Image& into) override;

    // `picture` with its top-left corner at `where`, shown from `from` (a
    // past time: now) until `until` (never, without it). Later pictures lie
    // over earlier ones.
    void Show(Image picture, ScreenPoint where, TimePoint from, std::optional<TimePoint> until = std::nullopt);
    // A rectangle of one colour, the same way.
    void Fill(const ScreenRect& area, Pixel colour, TimePoint from, std::optional<TimePoint> until = std::nullopt);
    // From `from` on, the pixel at `where` is `first` for `period`, then
    // `second` for `period`, and so on; over everything else.
    void Flicker(ScreenPoint where, Pixel first, Pixel second, Clock::duration period, TimePoint from);
    // Every read from now on fails, and CannotRead says `why`; "" reads again.
    void SetUnreadable(std::string why) { m_unreadable = std::move(why); }

    // The areas read, in order, and when each was read.
    const std::vector<ScreenRect>& Reads() const { return m_reads; }
    const std::vector<TimePoint>& ReadTimes() const { return m_readTimes; }
    void ClearReads() {
        m_reads.clear();
        m_readTimes.clear();
    }

private:
    struct Layer {
        Image picture;
        ScreenPoint where;
        TimePoint from;
        std::optional<TimePoint> until;
        // A flickering pixel: the second colour and the period.
        std::optional<Pixel> other;
        Clock::duration period{};
    };
    Pixel PixelAt(const Layer& layer, std::int32_t x, std::int32_t y, TimePoint now) const;

    const EventLoop& m_loop;
    ScreenSize m_size;
    Pixel m_backdrop;
    std::vector<Layer> m_layers;
    std::string m_unreadable;
    std::vector<ScreenRect> m_reads;
    std::vector<TimePoint> m_readTimes;
};

}  // namespace tapwell
