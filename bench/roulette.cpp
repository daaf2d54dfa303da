// The roulette and gift chain's per-frame work (targets: the wheel while spinning and the
// free-spin timer at most 1 us per frame together; the gift check once a second and nothing
// between).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "AllocationCounter.h"
#include "BenchScene.h"
#include "engine/core/Engine.h"
#include "game/rewards/RewardsScene.h"
#include "game/rewards/RouletteGame.h"
#include "game/rewards/TimeGiftPanel.h"
#include "game/rewards/TimeManager.h"

namespace {

using namespace std::chrono_literals;

struct RouletteWorld {
    bench_support::BenchScene scene{"roulette", "tests/fixtures/ui", "scenes/main.json", [](engine::Json& j) {
        TimeManager::netTimeUrl = "http://127.0.0.1:9/";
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
    }};
    RouletteGame* rg = RouletteGame::Instance();
    TimeGiftPanel* gifts = TimeGiftPanel::Instance();
    TimeManager* tm = TimeManager::Instance();

    RouletteWorld() {
        // The manager's own request (to a closed port) must fail first, or its answer would
        // drop the time set below.
        for (int i = 0; i < 2000 && tm->NetTimeStatus().rfind("net time: asking", 0) == 0; ++i) {
            std::this_thread::sleep_for(1ms);
            scene.e->RunFrames(1);
        }
        // Network time as if held: the timer and the chain start.
        tm->isInternetTimeExist = true;
        tm->internetTime = TimeStamp::FromSystem(std::chrono::system_clock::now());
        scene.e->RunFrames(3);
    }
};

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
    bench_support::ReportAllocations(state, before);
}
BENCHMARK(BM_Roulette_SpinningWithTimer);

// The gift chain between its once-a-second checks.
void BM_Gifts_BetweenChecks(benchmark::State& state) {
    RouletteWorld w;
    w.gifts->timeSkip = 1e30f;
    long before = g_allocations.load();
    for (auto _ : state) w.gifts->OnUpdate();
    bench_support::ReportAllocations(state, before);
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
