// Changing the number of steps to 32768 and back to 5 with the main window
// attached (offscreen), through the same dialog answer a user gives.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/StepCount.h"
#include "app/Tapwell.h"
#include "platform/fake/FakeAutostart.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeSystemInfo.h"
#include "platform/fake/RecordingShell.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/fake/VirtualEventLoop.h"
#include "settings/StepRecords.h"
#include "frontend/qt/MainWindow.h"

namespace tapwell {
namespace {

// Times a change of the step count in each direction against a real MainWindow and faked platform
// services. A benchmark builds one Bench, whose constructor saves a full table before the window
// is created, and then calls Change twice per iteration: once off the clock to set the starting
// count, once timed. The fakes are declared above the app, so they outlive it.
struct Bench {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tapwell-bench-" + std::to_string(std::random_device{}()));
    VirtualEventLoop loop;
    FakeDesktop desktop;
    // Takes the address of loop, so loop has to stay declared above it.
    ScriptedDialogs dialogs{&loop};
    RecordingShell shell;
    FakeSystemInfo system;
    FakeAutostart autostart;
    std::unique_ptr<Tapwell> app;
    std::unique_ptr<MainWindow> window;

    Bench() {
        std::filesystem::create_directories(folder);
        app = std::make_unique<Tapwell>(TapwellServices{desktop, loop, dialogs, shell, system, autostart}, folder);
        // A settings file that already holds all 32768 rows, as after a save.
        StepTable table;
        table.Rows().assign(32768, Step{"10", "20", "0", "1", "1", "0", ClickButton::Left, false, ""});
        table.SetStepCountText("32768");
        SaveStepTable(app->Settings(), table);
        window = std::make_unique<MainWindow>(*app);
        app->SetWindowHost(window.get());
        window->show();
    }
    ~Bench() {
        // Detaches the window first, so the app never holds a pointer to a destroyed host. The
        // window then goes before the app it was built on.
        app->SetWindowHost(nullptr);
        window.reset();
        app.reset();
        std::filesystem::remove_all(folder);
    }
    void Change(const char* answer) {
        dialogs.QueueInput(std::string(answer));
        app->Steps().SetSteps_Click();
        // Handles the Qt events still pending, so window work queued by this change is charged to
        // it and not to the next one.
        QApplication::processEvents();
    }
};

void BM_ChangeStepsTo32768(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this reset, later iterations would go from 32768 to 32768.
        bench.Change("5");
        state.ResumeTiming();
        bench.Change("32768");
    }
}

void BM_ChangeStepsBackTo5(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.Change("32768");
        state.ResumeTiming();
        bench.Change("5");
    }
}

// The count is fixed because the library would otherwise choose it from measured time alone,
// ignoring the paused change.
BENCHMARK(BM_ChangeStepsTo32768)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ChangeStepsBackTo5)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tapwell

int main(int argc, char** argv) {
    // Has to precede QApplication, which picks its platform on construction. A value already set
    // by the caller is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
