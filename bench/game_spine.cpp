// Hot paths of the game spine: money texts, the typed cache, the node registry.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/platform/store/SettingsStore.h"
#include "game/core/CollectorScript.h"
#include "game/data/CacheUtil.h"
#include "game/data/Utility.h"

// Times three small operations, each in a benchmark that does its own set-up before the timed
// loop: formatting an amount, reading a cached double and finding a node by name. Each result goes
// through DoNotOptimize, so the compiler cannot drop the call being measured. The cache benchmark
// also compares the global allocation count before and after its loop.
static void BM_FormatK_UsualArguments(benchmark::State& state) {
    const double amounts[] = {840, 1234, 12345, 123456, 999999, 1500000, 2.3e9, 7.7e14};
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index because the table has exactly eight entries: the ninth call
        // uses 8 & 7 = 0. Another table length needs another wrap.
        auto text = Utility::FormatK(amounts[i++ & 7], "N0", 1000, 1000, false, true);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FormatK_UsualArguments);

static void BM_CacheUtil_GetCachedDouble(benchmark::State& state) {
    CacheUtil::Set("money", 1234.5);
    // One read before the snapshot keeps whatever a first read allocates out of allocs_per_call.
    CacheUtil::Get("money", 200.0);
    long before = g_allocations.load();
    for (auto _ : state) {
        double v = CacheUtil::Get("money", 200.0);
        benchmark::DoNotOptimize(v);
    }
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CacheUtil_GetCachedDouble);

static void BM_CollectorScript_ExactName(benchmark::State& state) {
    engine::Engine eng({.fixedFrameTime = 1.0 / 60.0});
    eng.CreateScene("Bench", 0);
    auto root = std::make_unique<engine::Node>("Root");
    std::vector<std::string> names;
    // 4,998 children plus Root and Collector make 5,000 nodes.
    for (int i = 0; i < 5000 - 2; ++i) {
        names.push_back("Node_" + std::to_string(i));
        root->CreateChild(names.back());
    }
    eng.AddToScene(std::move(root));
    auto* collector = eng.AddToScene(std::make_unique<engine::Node>("Collector"))->AddScript<CollectorScript>();
    // The views point into the strings of names, so that vector must be complete by now and stay
    // unchanged.
    std::vector<std::string_view> keys(names.begin(), names.end());
    size_t i = 0;
    for (auto _ : state) {
        engine::Node* n = collector->GetSceneNode(keys[i]);
        benchmark::DoNotOptimize(n);
        if (++i == keys.size()) i = 0;
    }
    state.counters["collected"] = static_cast<double>(collector->m_allNodes.size());
}
BENCHMARK(BM_CollectorScript_ExactName);

BENCHMARK_MAIN();
