// tapwell_stepfloor SECONDS X Y [X Y ...]: the least lateness this machine
// allows a tool that, like Tapwell, never clicks early. For each place in turn
// it waits SECONDS, counted from the server's answer to the previous click,
// then moves there and clicks once, the move and the click in one write, and
// waits for the server's answer. The wait sleeps to a millisecond short of its
// deadline, keeps the server awake with round trips until a tenth of a
// millisecond short, and spins the rest. Nothing else: no window, no event
// loop, no listening. bench/peers.sh runs it beside Tapwell and its peers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void WaitUntil(Display* display, Clock::time_point deadline) {
    std::this_thread::sleep_until(deadline - std::chrono::milliseconds(1));
    while (Clock::now() < deadline - std::chrono::microseconds(100)) XSync(display, False);
    while (Clock::now() < deadline) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: tapwell_stepfloor SECONDS X Y [X Y ...]\n");
        return 2;
    }
    const auto wait = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::atof(argv[1])));
    std::vector<std::pair<int, int>> places;
    for (int i = 2; i + 1 < argc; i += 2) places.emplace_back(std::atoi(argv[i]), std::atoi(argv[i + 1]));
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "tapwell_stepfloor: cannot open the display\n");
        return 1;
    }
    auto deadline = Clock::now() + wait;
    for (const auto& [x, y] : places) {
        WaitUntil(display, deadline);
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        deadline = Clock::now() + wait;
    }
    XCloseDisplay(display);
    return 0;
}
