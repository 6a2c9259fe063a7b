// The X11 screen reader's costs with the matching that uses it, on $DISPLAY
// (bench/screen-wait.sh starts an Xvfb of 1920 x 1080 with the known picture
// at X,Y of the command line):
//   colour   a colour test at one point, the read of its pixel included,
//            through shared memory and through XGetImage;
//   picture  the 64 x 64 known picture searched for over the whole screen,
//            the read of the screen included, where it is and where it is not.
// Prints each figure's median, 99th percentile and worst; checks that the
// picture is found at its exact pixel and the missing one nowhere (exit 1
// otherwise). With --write-picture FILE it writes the known picture as PNG.
//   tapwell_screenbench X Y | --write-picture FILE
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/Png.h"
#include "engine/ScreenMatch.h"
#include "helpers/KnownPicture.h"
#include "platform/x11/X11ScreenReader.h"

namespace {

using Clock = std::chrono::steady_clock;
using tapwell::Image;

struct Figures {
    double p50 = 0, p99 = 0, worst = 0;
};

Figures Summarise(std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) { return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))]; };
    return {at(0.5), at(0.99), micros.back()};
}

void Print(const char* what, const Figures& f, const char* bound) {
    std::printf("%-58s p50 %9.1f us  p99 %9.1f us  max %9.1f us  (bound %s)\n", what, f.p50, f.p99, f.worst, bound);
}

template <typename Work>
std::vector<double> Time(int runs, Work work) {
    std::vector<double> micros;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return micros;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-picture") == 0) {
        std::ofstream(argv[2], std::ios::binary) << tapwell::EncodePng(tapwell::test::KnownPicture());
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: tapwell_screenbench X Y | --write-picture FILE\n");
        return 2;
    }
    const int px = std::atoi(argv[1]), py = std::atoi(argv[2]);
    const int side = tapwell::test::kKnownPictureSide;
    int failures = 0;
    for (bool shared : {true, false}) {
        std::string problem;
        auto reader = tapwell::X11ScreenReader::Open(nullptr, shared, problem);
        if (!reader || reader->UsesSharedMemory() != shared) {
            std::fprintf(stderr, "tapwell_screenbench: %s\n", problem.empty() ? "no shared memory" : problem.c_str());
            return 1;
        }
        const tapwell::Pixel wanted = tapwell::test::KnownPicturePixel(side / 2, side / 2);
        Image pixel;
        int matched = 0;
        const auto colour = Time(5000, [&] {
            reader->Read({px + side / 2, py + side / 2, 1, 1}, pixel);
            matched += tapwell::ColourMatches(pixel.pixels[0], wanted, 0) ? 1 : 0;
        });
        if (matched != 5000) {
            std::fprintf(stderr, "tapwell_screenbench: the colour matched %d times of 5000\n", matched);
            ++failures;
        }
        Print(shared ? "colour at a point, read included (MIT-SHM)" : "colour at a point, read included (XGetImage)",
              Summarise(colour), "1000 us");
    }
    std::string problem;
    auto reader = tapwell::X11ScreenReader::Open(nullptr, problem);
    if (!reader) {
        std::fprintf(stderr, "tapwell_screenbench: %s\n", problem.c_str());
        return 1;
    }
    const tapwell::ScreenSize size = reader->Size();
    std::printf("screen %d x %d, picture %d x %d at %d,%d\n", size.width, size.height, side, side, px, py);
    Image screen;
    tapwell::PictureFinder finder(tapwell::test::KnownPicture());
    // The same picture turned upside down: nowhere on the screen.
    Image turned = tapwell::test::KnownPicture();
    std::reverse(turned.pixels.begin(), turned.pixels.end());
    for (std::size_t i = 0; i < turned.pixels.size(); i += 7) turned.pixels[i] = tapwell::MakePixel(5, 250, 90);
    tapwell::PictureFinder missing(turned);
    const auto readWhole = Time(30, [&] { reader->Read({0, 0, size.width, size.height}, screen); });
    Print("the whole screen read (MIT-SHM)", Summarise(readWhole), "-");
    int wrong = 0;
    const auto found = Time(30, [&] {
        reader->Read({0, 0, size.width, size.height}, screen);
        const auto match = finder.Find(screen, 0.9);
        wrong += !match || match->x != px || match->y != py;
    });
    Print("64 x 64 picture on the whole screen, read included: there", Summarise(found), "20000 us");
    int seen = 0;
    const auto absent = Time(30, [&] {
        reader->Read({0, 0, size.width, size.height}, screen);
        seen += missing.Find(screen, 0.9).has_value();
    });
    Print("64 x 64 picture on the whole screen, read included: absent", Summarise(absent), "20000 us");
    if (wrong)
        std::fprintf(stderr, "tapwell_screenbench: the picture was not found at %d,%d %d times\n", px, py, wrong);
    if (seen) std::fprintf(stderr, "tapwell_screenbench: a picture not shown was found %d times\n", seen);
    return failures || wrong || seen ? 1 : 0;
}
