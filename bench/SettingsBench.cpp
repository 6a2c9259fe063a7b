// Saving and loading whole step tables through the settings file. Both must
// stay linear in the number of rows: 8 times the rows, about 8 times the time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "settings/StepRecords.h"

namespace tapwell {
namespace {

StepTable MakeTable(int rows) {
    StepTable table;
    table.Rows().resize(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        Step& s = table.Row(i);
        s.x = std::to_string(i % 1024);
        s.y = std::to_string(i % 768);
        s.minutes = "0";
        s.seconds = std::to_string(i % 60);
        s.clicks = "1";
        s.loops = "0";
        s.button = i % 2 ? ClickButton::Right : ClickButton::Left;
        s.typing = i % 3 == 0;
        s.textToType = "text for row " + std::to_string(i);
    }
    table.SetStepCountText(std::to_string(rows));
    return table;
}

// A table of `rows` steps and a settings file of its own in a temporary
// folder, removed at the end; `saved` writes the table into the file first.
std::filesystem::path NewFolder() {
    auto dir = std::filesystem::temp_directory_path() / ("tapwell-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    return dir;
}

struct BenchTable {
    BenchTable(int rows, bool saved) : folder(NewFolder()), table(MakeTable(rows)), store(folder / "Settings.ini") {
        if (saved) Save();
    }
    ~BenchTable() { std::filesystem::remove_all(folder); }
    bool Save() { return SaveStepTable(store, table) && SaveStepTexts(store, table); }

    std::filesystem::path folder;
    StepTable table;
    SettingsStore store;
};

// Shut-down's case: the file already holds the table and every key is replaced.
void BM_SaveStepTableAndTexts(benchmark::State& state) {
    BenchTable bench(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        if (!bench.Save()) state.SkipWithError("write failed");
    }
    state.counters["keys"] = static_cast<double>(state.range(0) * 9);
}

// The way shut-down and Save Settings save the table: both routines in one
// batch, one read and one write of the file.
void BM_SaveTableAndTextsInOneBatch(benchmark::State& state) {
    BenchTable bench(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        WriteResult result = bench.store.Update([&](ProfileFile& f) {
            SaveStepTable(f, bench.table);
            SaveStepTexts(f, bench.table);
        });
        if (!result) state.SkipWithError("write failed");
    }
}

// A first save into a file that has none of the keys yet.
void BM_SaveStepTableIntoNewFile(benchmark::State& state) {
    BenchTable bench(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(bench.folder / "Settings.ini");
        state.ResumeTiming();
        if (!bench.Save()) state.SkipWithError("write failed");
    }
}

void BM_LoadStepTable(benchmark::State& state) {
    BenchTable bench(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        LoadStepTable(bench.store, bench.table);
        benchmark::DoNotOptimize(bench.table.Row(0).x);
    }
}

// Start-up's read of a large hostile file (50 MB): the file is read, checked
// and parsed once; later reads of the unchanged file only check it. Peak
// memory: run with /usr/bin/time -v and --benchmark_filter=Hostile.
struct HostileFile {
    // line(i) gives line i of the file, which grows to 50 MB.
    explicit HostileFile(const std::function<std::string(size_t)>& line)
        : folder(NewFolder()), store(folder / "Settings.ini") {
        constexpr size_t kSize = 50u * 1024 * 1024;
        std::string text;
        text.reserve(kSize + 64);
        for (size_t i = 0; text.size() < kSize; ++i) text += line(i);
        std::ofstream(folder / "Settings.ini", std::ios::binary) << text;
    }
    ~HostileFile() { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
    SettingsStore store;
};

void StartUpReads(benchmark::State& state, const HostileFile& file) {
    for (auto _ : state) {
        SettingsStore fresh(file.store.Path());  // nothing parsed yet, as at start-up
        const SettingsRead read = fresh.Read();
        benchmark::DoNotOptimize(fresh.ReadSetting("FORM", "FirstRun"));
        benchmark::DoNotOptimize(fresh.ReadSetting("Form", "BGColor"));
        benchmark::DoNotOptimize(read.status);
    }
}

void BM_StartUpHostileShortLines(benchmark::State& state) {
    StartUpReads(state, HostileFile([](size_t) { return std::string("ab\n"); }));
}
void BM_StartUpHostileEmptySections(benchmark::State& state) {
    StartUpReads(state, HostileFile([](size_t) { return std::string("[]\n"); }));
}
void BM_StartUpHostileDistinctKeys(benchmark::State& state) {
    StartUpReads(state,
                 HostileFile([](size_t i) { return i == 0 ? std::string("[X]\n") : std::to_string(i) + "=1\n"; }));
}
void BM_StartUpHostileDistinctSections(benchmark::State& state) {
    StartUpReads(state, HostileFile([](size_t i) { return "[" + std::to_string(i) + "]\n"; }));
}

BENCHMARK(BM_StartUpHostileShortLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StartUpHostileEmptySections)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StartUpHostileDistinctKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StartUpHostileDistinctSections)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(BM_SaveStepTableAndTexts)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTableAndTextsInOneBatch)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStepTableIntoNewFile)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadStepTable)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tapwell
