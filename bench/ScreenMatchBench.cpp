// The tests a step's screen condition makes at each poll: a colour at a
// point, and a 64 x 64 picture anywhere on a full HD screen, there and not.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "engine/ScreenMatch.h"

namespace tapwell {
namespace {

// A desktop-like screen: a backdrop, windows with rows of text-like marks.
Image MakeScreen(std::int32_t w, std::int32_t h) {
    Image image(w, h, MakePixel(50, 90, 120));
    // The fixed seed gives the same screen on each run, so timings stay comparable.
    std::mt19937 random(4);
    for (int window = 0; window < 8; ++window) {
        const std::int32_t ww = 300 + static_cast<std::int32_t>(random() % 600);
        const std::int32_t wh = 200 + static_cast<std::int32_t>(random() % 500);
        // The width is at most 899 and the height at most 699, so w must exceed 899 and h 699 to
        // keep both divisors positive. At 1920 x 1080 the smallest divisors are 1021 and 381.
        const std::int32_t wx = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(w - ww));
        const std::int32_t wy = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(h - wh));
        for (std::int32_t y = wy; y < wy + wh; ++y) {
            for (std::int32_t x = wx; x < wx + ww; ++x) {
                const bool title = y - wy < 24;
                // Marks fill the first 10 of every 16 rows, counted from the window's top. The
                // body starts at row 24, where 24 % 16 is 8, so rows 24 and 25 carry marks, 26 to
                // 31 are blank and 32 starts a full line. Adding window shifts the pattern from
                // one window to the next.
                const bool mark = !title && (y - wy) % 16 < 10 && (x * 7 + y * 3 + window) % 13 < 5;
                image.At(x, y) = title  ? MakePixel(200, 200, 215)
                                 : mark ? MakePixel(30, 30, 30)
                                        : MakePixel(245, 245, 245);
            }
        }
    }
    return image;
}

// An icon: a shaded face, a frame and a mark.
Image MakeIcon(std::int32_t size) {
    Image image(size, size);
    for (std::int32_t y = 0; y < size; ++y) {
        for (std::int32_t x = 0; x < size; ++x) {
            const int dx = x - size / 2, dy = y - size / 2;
            Pixel p = MakePixel(40 + y, 110 + y / 2, 200 - y);
            if (x == 0 || y == 0 || x == size - 1 || y == size - 1) p = MakePixel(20, 20, 20);
            // Draws a disc without its lower left quarter, where dx <= 0 and dy >= 0. For size 64
            // the limit is 409, a radius of about 20, so the frame 31 or 32 pixels from the centre
            // stays intact.
            if (dx * dx + dy * dy < size * size / 10 && (dx > 0 || dy < 0)) p = MakePixel(250, 250, 240);
            image.At(x, y) = p;
        }
    }
    return image;
}

void BM_ColourAtAPoint(benchmark::State& state) {
    const Image screen = MakeScreen(1920, 1080);
    std::int32_t x = 0;
    for (auto _ : state) {
        // 97 shares no factor with 1920, so x visits every column once before it repeats.
        x = (x + 97) % 1920;
        benchmark::DoNotOptimize(ColourMatches(screen.At(x, 540), MakePixel(245, 245, 245), 8));
    }
}
BENCHMARK(BM_ColourAtAPoint);

void BM_PictureOnFullHd(benchmark::State& state) {
    const bool present = state.range(0) != 0;
    Image screen = MakeScreen(1920, 1080);
    const Image icon = MakeIcon(64);
    if (present) PasteImage(screen, icon, 1234, 567);
    // Built before the loop, so preparing the finder from the icon is not timed, only the
    // searches.
    PictureFinder finder(icon);
    bool found = false;
    for (auto _ : state) {
        const auto match = finder.Find(screen, 0.9);
        found = match && match->x == 1234 && match->y == 567;
        benchmark::DoNotOptimize(match);
    }
    if (found != present) state.SkipWithError("the search gave the wrong answer");
    state.SetLabel(present ? "present" : "absent");
}
BENCHMARK(BM_PictureOnFullHd)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Other sizes, present: small icons get small cells, large pictures large ones.
void BM_PictureSizesOnFullHd(benchmark::State& state) {
    const auto side = static_cast<std::int32_t>(state.range(0));
    Image screen = MakeScreen(1920, 1080);
    const Image icon = MakeIcon(side);
    // Even the largest side, 256, ends at 955,555 and so fits on the screen.
    PasteImage(screen, icon, 700, 300);
    PictureFinder finder(icon);
    bool found = false;
    for (auto _ : state) {
        const auto match = finder.Find(screen, 0.9);
        found = match && match->x == 700 && match->y == 300;
        benchmark::DoNotOptimize(match);
    }
    // found holds the last search's verdict. Testing it here keeps the error path out of the loop.
    if (!found) state.SkipWithError("the search gave the wrong answer");
    // Shows the cell size the finder reports for this screen, so each time can be read against it.
    state.SetLabel("cell " + std::to_string(finder.CellSizeFor(1920, 1080)));
}
// Side 64 is left out because BM_PictureOnFullHd already measures it.
BENCHMARK(BM_PictureSizesOnFullHd)->Arg(8)->Arg(16)->Arg(32)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tapwell
