// The settings store on the frame's path: a frame that stores a value pays for one set and the
// end-of-frame commit (target: at most 50 us), and a burst of writes stays one transaction.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/store/SettingsStore.h"

namespace {

// A store file of its own under the temp dir, removed when the benchmark ends.
class BenchStore {
public:
    BenchStore() {
        std::string templ = (std::filesystem::temp_directory_path() / "tapstory-bench-XXXXXX").string();
        if (mkdtemp(templ.data())) dir_ = templ;
        store_.Open(dir_);
    }
    ~BenchStore() {
        store_.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    engine::SettingsStore& store() { return store_; }

private:
    std::filesystem::path dir_;
    engine::SettingsStore store_;
};

void BM_FrameSetIntAndCommit(benchmark::State& state) {
    BenchStore b;
    auto& store = b.store();
    if (!store.IsPersistent()) state.SkipWithError("store did not open a file");
    int i = 0;
    for (auto _ : state) {
        store.SetInt("currentLevel", ++i);
        benchmark::DoNotOptimize(store.Commit());
    }
}
BENCHMARK(BM_FrameSetIntAndCommit);

// The game's money: a double kept as text, written every time it changes.
void BM_FrameSetMoneyTextAndCommit(benchmark::State& state) {
    BenchStore b;
    auto& store = b.store();
    double money = 200.0;
    for (auto _ : state) {
        money += 12.5;
        store.SetString("money", engine::SettingsStore::FormatDouble(money));
        benchmark::DoNotOptimize(store.Commit());
    }
}
BENCHMARK(BM_FrameSetMoneyTextAndCommit);

// Most frames store nothing: the end-of-frame commit must cost next to nothing then.
void BM_FrameNothingPending(benchmark::State& state) {
    BenchStore b;
    auto& store = b.store();
    store.SetInt("currentLevel", 1);
    store.Commit();
    for (auto _ : state) benchmark::DoNotOptimize(store.Commit());
}
BENCHMARK(BM_FrameNothingPending);

void BM_Frame1000SetsOneTransaction(benchmark::State& state) {
    BenchStore b;
    auto& store = b.store();
    std::vector<std::string> keys;
    for (int k = 0; k < 1000; ++k) keys.push_back("key" + std::to_string(k));
    int i = 0;
    for (auto _ : state) {
        ++i;
        for (const auto& key : keys) store.SetInt(key, i);
        benchmark::DoNotOptimize(store.Commit());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["transactions/frame"] =
        benchmark::Counter(static_cast<double>(store.GetStats().transactions), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Frame1000SetsOneTransaction)->Unit(benchmark::kMicrosecond);

// Reads never touch the disk: one map look-up.
void BM_GetInt(benchmark::State& state) {
    BenchStore b;
    auto& store = b.store();
    for (int k = 0; k < 100; ++k) store.SetInt("key" + std::to_string(k), k);
    store.SetInt("currentLevel", 7);
    store.Commit();
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("currentLevel"));
}
BENCHMARK(BM_GetInt);

}  // namespace

BENCHMARK_MAIN();
