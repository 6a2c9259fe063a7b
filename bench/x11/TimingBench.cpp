// tapwell_timingbench [--quick]: the run engine's timing on the real Qt event
// loop and X11 input, on $DISPLAY (bench/timing.sh starts an Xvfb for it).
//
//   Wait accuracy: WaitInterval of 10 ms, 100 ms, 1 s and 5 s with every
//   window timer of the application ticking meanwhile; how late each wait
//   returned (never early), and whether 1000 consecutive 10 ms waits drift.
//   Stop latency: a multi-click run waits 60 s; `xdotool key Escape` is
//   started at a random moment; the time from the key press reaching the X
//   server (seen as a raw key event on a connection of our own) until the run
//   handler has returned.
//
// Prints the figures and the goals; exits 1 when a goal is missed, 2 when it
// cannot measure.
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/Tapwell.h"
#include "engine/CountdownWait.h"
#include "platform/fake/FakeAutostart.h"
#include "platform/fake/FakeSystemInfo.h"
#include "platform/fake/RecordingShell.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/InputWatcher.h"
#include "platform/x11/X11InputOps.h"

// Xlib last: its macros (None, Bool, KeyPress, ...) clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

extern char** environ;

namespace {

using namespace tapwell;
using Ms = std::chrono::duration<double, std::milli>;

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

double MedianOf(const std::vector<double>& values, size_t from, size_t to) {
    return Percentile(
        std::vector<double>(values.begin() + static_cast<long>(from), values.begin() + static_cast<long>(to)), 50);
}

// Sees the moment an Escape press reaches the X server: raw key events on
// the root window, on a connection of this thread alone.
class EscapeWatcher {
public:
    bool Start() {
        m_display = XOpenDisplay(nullptr);
        if (!m_display) return false;
        int opcode = 0, event = 0, error = 0;
        if (!XQueryExtension(m_display, "XInputExtension", &opcode, &event, &error)) return false;
        m_opcode = opcode;
        m_escape = XKeysymToKeycode(m_display, 0xff1b);
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
        XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
        XSync(m_display, False);
        m_thread = std::thread([this] { Watch(); });
        return true;
    }
    ~EscapeWatcher() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_display) XCloseDisplay(m_display);
    }
    void Forget() {
        std::lock_guard lock(m_mutex);
        m_pressed.reset();
    }
    std::optional<Clock::time_point> Pressed() {
        std::lock_guard lock(m_mutex);
        return m_pressed;
    }

private:
    void Watch() {
        while (!m_stop) {
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            if (XPending(m_display) == 0 && poll(&fd, 1, 50) <= 0) continue;
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                const Clock::time_point now = Clock::now();
                if (event.xcookie.type != GenericEvent || event.xcookie.extension != m_opcode) continue;
                if (!XGetEventData(m_display, &event.xcookie)) continue;
                const auto* raw = static_cast<XIRawEvent*>(event.xcookie.data);
                if (event.xcookie.evtype == XI_RawKeyPress && raw->detail == m_escape) {
                    std::lock_guard lock(m_mutex);
                    if (!m_pressed) m_pressed = now;
                }
                XFreeEventData(m_display, &event.xcookie);
            }
        }
    }

    Display* m_display = nullptr;
    int m_opcode = 0;
    int m_escape = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::optional<Clock::time_point> m_pressed;
};

struct Goals {
    bool met = true;
    void Check(bool ok, const char* what) {
        if (!ok) {
            std::printf("  MISSED: %s\n", what);
            met = false;
        }
    }
};

class Bench {
public:
    Bench(X11InputOps& input, const std::filesystem::path& folder)
        : m_input(input), m_app(TapwellServices{input, m_loop, m_dialogs, m_shell, m_system, m_autostart}, folder) {
        // Every window timer ticks: the three that always run, click
        // detection, the digit hot keys and the mouse saver's 10 ms watch.
        EngineTimers& timers = m_app.Timers();
        timers.saverWatch->SetInterval(kSaverWatchInterval);
        SetWindowTimers(true);
        m_app.EditState().options.Edit().startMin = false;
        // As the program does: Escape acts as soon as its event arrives.
        m_watcher = std::make_unique<InputWatcher>(input.ConnectionFd(), [this] { m_app.InputArrived(); });
        input.SetEventsQueuedListener(
            [this] { QTimer::singleShot(0, m_watcher.get(), [this] { m_app.InputArrived(); }); });
    }
    ~Bench() { m_input.SetEventsQueuedListener({}); }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // The window's timers on or off; off gives the loop's own figures.
    void SetWindowTimers(bool on) {
        EngineTimers& timers = m_app.Timers();
        for (IntervalTimer* timer : {timers.liveReadout.get(), timers.clickDetection.get(), timers.f12AndPause.get(),
                                     timers.digitKeys.get(), timers.escapeKey.get(), timers.saverWatch.get()}) {
            timer->SetEnabled(on);
        }
    }

    // Returns the lateness of each wait in milliseconds; counts early returns.
    std::vector<double> Waits(double seconds, int count, int& early) {
        ChangeMarks marks;
        StatePart<HintLine> hint(marks, StateChange::Hint);
        bool stop = false;
        WaitView view{m_loop,
                      hint,
                      [] { return false; },
                      [] { return false; },
                      [&] { return stop; },
                      [] { return false; },
                      [] { return false; }};
        std::vector<double> late;
        late.reserve(static_cast<size_t>(count));
        const auto span = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        for (int i = 0; i < count; ++i) {
            const Clock::time_point start = Clock::now();
            WaitInterval(seconds, view);
            const Clock::time_point end = Clock::now();
            if (end - start < span) ++early;
            late.push_back(Ms(end - start - span).count());
        }
        return late;
    }

    // One trial: the run's 60 s wait, Escape after `after`; the latency from
    // the press at the server, and from starting xdotool, to the run's end.
    bool StopTrial(EscapeWatcher& watcher, Milliseconds after, double& fromPress, double& fromSpawn) {
        EngineState& state = m_app.EditState();
        Step step;
        step.x = "500";
        step.y = "400";
        step.minutes = "1";
        step.seconds = "0";
        step.clicks = "1";
        step.loops = "0";
        state.table.Edit().Rows().assign(1, step);
        state.table.Edit().SetStepCountText("1");
        state.SyncRowMarks();
        m_input.GetAsyncKeyState(kVkEscape);  // forget any earlier press
        watcher.Forget();
        pid_t child = -1;
        Clock::time_point spawned{};
        QTimer::singleShot(after, [&] {
            char program[] = "xdotool", key[] = "key", name[] = "Escape";
            char* argv[] = {program, key, name, nullptr};
            spawned = Clock::now();
            if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) child = -1;
        });
        const Clock::time_point runStart = Clock::now();
        m_app.Command2_Click();
        const Clock::time_point end = Clock::now();
        int status = 0;
        if (child > 0) waitpid(child, &status, 0);
        const std::optional<Clock::time_point> pressed = watcher.Pressed();
        if (child <= 0 || !pressed || end - runStart > std::chrono::seconds(30)) return false;
        fromPress = Ms(end - *pressed).count();
        fromSpawn = Ms(end - spawned).count();
        return true;
    }

private:
    X11InputOps& m_input;
    QtEventLoop m_loop;
    ScriptedDialogs m_dialogs;
    RecordingShell m_shell;
    FakeSystemInfo m_system;
    FakeAutostart m_autostart;
    Tapwell m_app;
    std::unique_ptr<InputWatcher> m_watcher;  // after the app: it calls into it
};

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    std::string problem;
    std::unique_ptr<X11InputOps> input = X11InputOps::Open(nullptr, problem);
    if (!input) {
        std::fprintf(stderr, "timingbench: %s\n", problem.c_str());
        return 2;
    }
    char folderTemplate[] = "/tmp/tapwell-timingbench-XXXXXX";
    if (!mkdtemp(folderTemplate)) return 2;
    const std::filesystem::path folder = folderTemplate;
    Goals goals;
    {
        Bench bench(*input, folder);

        std::printf("Wait accuracy: WaitInterval on the Qt event loop, window timers ticking (lateness, ms)\n");
        std::printf("  %-8s %6s %8s %8s %8s %8s %6s\n", "interval", "waits", "min", "median", "p99", "max", "early");
        struct Series {
            const char* name;
            double seconds;
            int count;
        };
        const Series series[] = {{"10 ms", 0.010, quick ? 100 : 1000},
                                 {"100 ms", 0.100, quick ? 20 : 200},
                                 {"1 s", 1.0, quick ? 2 : 20},
                                 {"5 s", 5.0, quick ? 1 : 3}};
        std::vector<double> first;
        for (const Series& s : series) {
            int early = 0;
            std::vector<double> late = bench.Waits(s.seconds, s.count, early);
            std::printf("  %-8s %6d %8.3f %8.3f %8.3f %8.3f %6d\n", s.name, s.count,
                        *std::min_element(late.begin(), late.end()), Percentile(late, 50), Percentile(late, 99),
                        *std::max_element(late.begin(), late.end()), early);
            goals.Check(early == 0, "a wait returned early");
            goals.Check(Percentile(late, 99) <= 2.0, "99th-percentile lateness above 2 ms");
            if (first.empty()) first = std::move(late);
        }
        // Drift: the 10 ms series above ran back to back. Each wait has its own
        // deadline, so lateness must not grow along the series (medians, so a
        // single wake delayed by the machine's other work does not count).
        // The same waits with the window's timers off: what the loop and the
        // machine give on their own, to tell the timers' share from the rest.
        bench.SetWindowTimers(false);
        for (const Series& s : {series[0], series[1]}) {
            int early = 0;
            const std::vector<double> late = bench.Waits(s.seconds, s.count, early);
            std::printf("  %-8s %6d %8.3f %8.3f %8.3f %8.3f %6d   (window timers off, for comparison)\n", s.name,
                        s.count, *std::min_element(late.begin(), late.end()), Percentile(late, 50),
                        Percentile(late, 99), *std::max_element(late.begin(), late.end()), early);
        }
        bench.SetWindowTimers(true);

        const size_t n = first.size(), tenth = std::max<size_t>(n / 10, 1);
        const double total = std::accumulate(first.begin(), first.end(), 0.0);
        const double head = MedianOf(first, 0, tenth), tail = MedianOf(first, n - tenth, n);
        std::printf(
            "  drift over %zu consecutive 10 ms waits: %.1f ms over %.1f s in all (%.3f ms a wait);"
            " median lateness of the first tenth %.3f ms, of the last tenth %.3f ms\n",
            n, total, static_cast<double>(n) * 0.010 + total / 1000, total / static_cast<double>(n), head, tail);
        goals.Check(tail - head <= 0.5, "lateness grows along consecutive waits");

        EscapeWatcher watcher;
        if (!watcher.Start()) {
            std::fprintf(stderr, "timingbench: cannot watch raw key events\n");
            return 2;
        }
        const int trials = quick ? 10 : 50;
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> delay(150, 450);
        std::vector<double> fromPress, fromSpawn;
        for (int i = 0; i < trials; ++i) {
            double a = 0, b = 0;
            if (!bench.StopTrial(watcher, Milliseconds(delay(random)), a, b)) {
                std::fprintf(stderr, "timingbench: trial %d: the Escape did not stop the run\n", i + 1);
                return 2;
            }
            fromPress.push_back(a);
            fromSpawn.push_back(b);
        }
        std::printf(
            "Stop latency: Escape by xdotool during a 60 s wait until the run has ended, %d trials (ms);"
            " Escape is polled every %lld ms\n",
            trials, static_cast<long long>(kEscapeInterval.count()));
        std::printf("  %-28s %8s %8s %8s %8s\n", "from", "min", "median", "p99", "max");
        std::printf("  %-28s %8.2f %8.2f %8.2f %8.2f\n", "key press at the X server",
                    *std::min_element(fromPress.begin(), fromPress.end()), Percentile(fromPress, 50),
                    Percentile(fromPress, 99), *std::max_element(fromPress.begin(), fromPress.end()));
        std::printf("  %-28s %8.2f %8.2f %8.2f %8.2f\n", "xdotool started",
                    *std::min_element(fromSpawn.begin(), fromSpawn.end()), Percentile(fromSpawn, 50),
                    Percentile(fromSpawn, 99), *std::max_element(fromSpawn.begin(), fromSpawn.end()));
        goals.Check(Percentile(fromPress, 99) <= 20.0, "99th-percentile stop latency above 20 ms");
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::printf(goals.met ? "PASS: every goal met\n" : "FAIL: a goal was missed\n");
    return goals.met ? 0 : 1;
}
