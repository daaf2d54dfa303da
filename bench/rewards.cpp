// The reward features' per-frame work: a bonus controller with 3 houses of 3 bonuses and the
// upgrades panel open (target: at most 5 us per frame together, no allocation in a frame where
// no text changes).
#include <benchmark/benchmark.h>

#include <atomic>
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
#include "game/data/MainData.h"
#include "game/rewards/BonusController.h"
#include "game/rewards/UpgradeSystem.h"
#include "game/rewards/RewardsScene.h"

static std::atomic<long> g_allocations{0};
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The panel scene with the looks, three houses and the upgrade system, loaded and settled.
struct RewardsWorld {
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> e;
    BonusController* bonuses = nullptr;
    UpgradeSystem* upgrades = nullptr;

    RewardsWorld() {
        engine::Log::SetConsole(false);
        dir = std::filesystem::temp_directory_path() / ("tapstory-bench-rewards-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::SaveDir::Set(dir);
        engine::SettingsStore::OpenCurrent(dir);
        engine::AssetDatabase::SetRoot(std::string(TAPSTORY_SOURCE_DIR) + "/tests/fixtures/ui");
        e = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0});
        engine::Json j = engine::AssetDatabase::ReadJson("scenes/main.json");
        rewards_scene::AddUpgradeLooks(j);
        rewards_scene::AddBonuses(j, 3);
        rewards_scene::AddManager(j, "UpgradeSystem");
        e->sceneCount = 1;
        e->sceneBuilder = [j](int) {
            auto roots = engine::SceneLoader::LoadRoots(j["roots"], "scenes/main.json", "/roots");
            auto s = std::make_unique<engine::Scene>("Bench", 0);
            for (auto& r : roots) s->AddRoot(std::move(r));
            return s;
        };
        e->LoadScene(0);
        e->RunFrames(2);
        bonuses = BonusController::Instance();
        upgrades = UpgradeSystem::Instance();
        MainData::Instance()->money = 5000;
        upgrades->ShowPanel();
        e->RunFrames(30);
    }
    ~RewardsWorld() {
        e.reset();
        engine::SettingsStore::ResetCurrent();
        engine::SaveDir::Reset();
        std::filesystem::remove_all(dir);
    }
    // One frame's work of both scripts (the rest of the frame is the engine's).
    void Frame() {
        bonuses->OnUpdate();
        upgrades->OnUpdate();
    }
};

void Report(benchmark::State& state, long before) {
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}

// Offers waiting, no bonus active: nothing changes on screen.
void BM_Rewards_Idle(benchmark::State& state) {
    RewardsWorld w;
    for (auto& h : w.bonuses->houses)
        for (auto& b : h.bonuses) b.newDelay = {1e9f, 1e9f}, b.SetNewDelay();
    w.Frame();
    long before = g_allocations.load();
    for (auto _ : state) w.Frame();
    Report(state, before);
}
BENCHMARK(BM_Rewards_Idle)->Unit(benchmark::kMicrosecond);

// Every bonus active with hours left and its offer held back: the nine timer texts change once
// a second, so one frame in sixty writes them.
void BM_Rewards_AllTimersRunning(benchmark::State& state) {
    RewardsWorld w;
    for (auto& h : w.bonuses->houses)
        for (auto& b : h.bonuses) b.Activate(36000);
    w.Frame();
    long before = g_allocations.load();
    for (auto _ : state) w.Frame();
    Report(state, before);
}
BENCHMARK(BM_Rewards_AllTimersRunning)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
