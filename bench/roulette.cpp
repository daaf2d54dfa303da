// The roulette and gift chain's per-frame work (targets: the wheel while spinning and the
// free-spin timer at most 1 us per frame together; the gift check once a second and nothing
// between).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/SaveDir.h"
#include "engine/platform/SettingsStore.h"
#include "game/rewards/RewardsScene.h"
#include "game/rewards/RouletteGame.h"
#include "game/rewards/TimeGiftPanel.h"
#include "game/rewards/TimeManager.h"

static std::atomic<long> g_allocations{0};
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace std::chrono_literals;

struct RouletteWorld {
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> e;
    RouletteGame* rg = nullptr;
    TimeGiftPanel* gifts = nullptr;
    TimeManager* tm = nullptr;

    RouletteWorld() {
        engine::Log::SetConsole(false);
        dir = std::filesystem::temp_directory_path() / ("tapstory-bench-roulette-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::SaveDir::Set(dir);
        engine::SettingsStore::OpenCurrent(dir);
        engine::AssetDatabase::SetRoot(std::string(TAPSTORY_SOURCE_DIR) + "/tests/fixtures/ui");
        e = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0});
        TimeManager::netTimeUrl = "http://127.0.0.1:9/";
        engine::Json j = engine::AssetDatabase::ReadJson("scenes/main.json");
        rewards_scene::AddBonuses(j, 1);
        engine::Json six = engine::Json::array();
        for (int i = 0; i < 6; ++i) six.push_back({{"type", i % 2}, {"effect", 30}});
        rewards_scene::AddRoulette(j, six);
        engine::Json five = engine::Json::array();
        for (int i = 0; i < 5; ++i)
            five.push_back(
                {{"bonusDescription", {{"type", 0}, {"effect", 30}}}, {"availableHour", 1}, {"availableMin", 0}, {"availableSec", 0}});
        rewards_scene::AddGifts(j, five);
        rewards_scene::AddManager(j, "TimeManager");
        e->sceneCount = 1;
        e->sceneBuilder = [j](int) {
            auto roots = engine::SceneLoader::LoadRoots(j["roots"], "scenes/main.json", "/roots");
            auto s = std::make_unique<engine::Scene>("Bench", 0);
            for (auto& r : roots) s->AddRoot(std::move(r));
            return s;
        };
        e->LoadScene(0);
        e->RunFrames(2);
        rg = RouletteGame::Instance();
        gifts = TimeGiftPanel::Instance();
        tm = TimeManager::Instance();
        // Network time as if held (the bench sends nothing): the timer and the chain start.
        tm->isInternetTimeExist = true;
        tm->internetTime = TimeStamp::FromSystem(std::chrono::system_clock::now());
        e->RunFrames(3);
    }
    ~RouletteWorld() {
        e.reset();
        engine::SettingsStore::ResetCurrent();
        engine::SaveDir::Reset();
        std::filesystem::remove_all(dir);
    }
};

void Report(benchmark::State& state, long before) {
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}

// The wheel turning (a new spin whenever one ends) and the timer counting down by a frame of
// network time each step: the roulette's whole OnUpdate.
void BM_Roulette_SpinningWithTimer(benchmark::State& state) {
    RouletteWorld w;
    if (!w.rg->freeSpin.isActive) state.SkipWithError("the timer did not start");
    w.rg->freeSpin.freeSpins = 0;
    w.rg->Spin();
    long before = g_allocations.load();
    for (auto _ : state) {
        *w.tm->internetTime += std::chrono::milliseconds(16);
        if (!w.rg->isSpinning) w.rg->Spin();
        w.rg->OnUpdate();
    }
    Report(state, before);
}
BENCHMARK(BM_Roulette_SpinningWithTimer);

// The gift chain between its once-a-second checks.
void BM_Gifts_BetweenChecks(benchmark::State& state) {
    RouletteWorld w;
    w.gifts->timeSkip = 1e30f;
    long before = g_allocations.load();
    for (auto _ : state) w.gifts->OnUpdate();
    Report(state, before);
}
BENCHMARK(BM_Gifts_BetweenChecks);

// One check (counting down): what runs once a second.
void BM_Gifts_Check(benchmark::State& state) {
    RouletteWorld w;
    for (auto _ : state) {
        w.gifts->timeSkip = -1;
        w.gifts->OnUpdate();
    }
}
BENCHMARK(BM_Gifts_Check);

}  // namespace

BENCHMARK_MAIN();
