// The reward features' per-frame work: a bonus controller with 3 houses of 3 bonuses and the
// upgrades panel open (target: at most 5 us per frame together, no allocation in a frame where
// no text changes).
#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "BenchScene.h"
#include "engine/core/Engine.h"
#include "game/data/MainData.h"
#include "game/rewards/BonusController.h"
#include "game/rewards/UpgradeSystem.h"
#include "game/rewards/RewardsScene.h"

namespace {

// The panel scene with the looks, three houses and the upgrade system, loaded and settled.
struct RewardsWorld {
    bench_support::BenchScene scene{"rewards", "tests/fixtures/ui", "scenes/main.json", [](engine::Json& j) {
        rewards_scene::AddUpgradeLooks(j);
        rewards_scene::AddBonuses(j, 3);
        rewards_scene::AddManager(j, "UpgradeSystem");
    }};
    BonusController* bonuses = BonusController::Instance();
    UpgradeSystem* upgrades = UpgradeSystem::Instance();

    RewardsWorld() {
        MainData::Instance()->money = 5000;
        upgrades->ShowPanel();
        scene.e->RunFrames(30);
    }
    // One frame's work of both scripts (the rest of the frame is the engine's).
    void Frame() {
        bonuses->OnUpdate();
        upgrades->OnUpdate();
    }
};

// Offers waiting, no bonus active: nothing changes on screen.
void BM_Rewards_Idle(benchmark::State& state) {
    RewardsWorld w;
    for (auto& h : w.bonuses->houses)
        for (auto& b : h.bonuses) b.newDelay = {1e9f, 1e9f}, b.SetNewDelay();
    w.Frame();
    long before = g_allocations.load();
    for (auto _ : state) w.Frame();
    bench_support::ReportAllocations(state, before);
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
    bench_support::ReportAllocations(state, before);
}
BENCHMARK(BM_Rewards_AllTimersRunning)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
