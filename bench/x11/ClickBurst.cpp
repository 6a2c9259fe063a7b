// tapwell_clickburst COUNT: makes COUNT left clicks at the pointer through
// Tapwell's X11 input operations, as a run's burst does, on $DISPLAY. The
// click-throughput benchmark times it against xdotool.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/x11/X11InputOps.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tapwell_clickburst COUNT\n");
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    std::string problem;
    auto input = tapwell::X11InputOps::Open(nullptr, problem);
    if (!input) {
        std::fprintf(stderr, "tapwell_clickburst: %s\n", problem.c_str());
        return 1;
    }
    for (long i = 0; i < count; ++i) {
        if (!input->ClickLeft()) {
            std::fprintf(stderr, "tapwell_clickburst: click %ld failed\n", i + 1);
            return 1;
        }
    }
    // Returns once the server has taken every click, as xdotool does.
    input->SendKeyStrokes({}, true);
    return 0;
}
