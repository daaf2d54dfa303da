// The reward moment of the shipped game: the level-complete confetti, a 30-coin burst flying to
// the money icon with the canvas in camera mode, and the floating label, frame after frame. One
// suite draws each frame offscreen at 540 x 960 on the software GL; the other runs the same
// frames with no GL context, so it measures the game's and the engine's CPU work alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/app/Headless.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/savedir/SaveDir.h"
#include "engine/platform/store/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "game/fx/EffectsManager.h"
#include "game/fx/LevelCompleteExplosion.h"

namespace {

constexpr int kCoins = 30;

// Starts the sequence again whenever its parts have run out, so every timed frame is a frame of
// the reward moment.
void KeepTheRewardMomentGoing(EffectsManager& fx, LevelCompleteExplosion& boom) {
    if (fx.canvas && fx.canvas->renderMode == engine::Canvas::RenderMode::ScreenSpaceCamera) return;
    fx.SpawnMoneyEffect3D();
    fx.SpawnOldMoneyEffect({380, 880, 0}, 1250, 1.2f, 110);
    boom.PlayEffect();
}

void RewardMoment(benchmark::State& state, bool draw) {
    engine::Log::SetConsole(false);
    const auto dir = std::filesystem::temp_directory_path() / ("tapstory-bench-effects-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::SaveDir::Set(dir);
    engine::SettingsStore::OpenCurrent(dir);
    engine::AssetDatabase::SetRoot(std::string(TAPSTORY_SOURCE_DIR) + "/content");
    std::string why;
    if (draw && !engine::Headless::Start(&why)) {
        state.SkipWithError(("no offscreen GL context: " + why).c_str());
        return;
    }
    {
        engine::Engine eng({.fixedFrameTime = 1.0 / 60.0});
        eng.SetScreenSize(540, 960);
        engine::SceneLoader::InstallProject();
        eng.LoadScene(0);
        eng.RunFrames(10);
        EffectsManager* fx = EffectsManager::Instance();
        LevelCompleteExplosion* boom = LevelCompleteExplosion::Instance();
        if (!fx || !boom) {
            state.SkipWithError("the main scene has no EffectsManager or LevelCompleteExplosion");
        } else {
            fx->m_moneyCount = {kCoins, kCoins};
            KeepTheRewardMomentGoing(*fx, *boom);
            eng.RunFrames(30);  // into the flight: the confetti is out, every coin is alive
            for (auto _ : state) {
                eng.RunFrame();
                KeepTheRewardMomentGoing(*fx, *boom);  // a compare, except once per burst
            }
            if (auto* rs = eng.GetSystem<engine::RenderSystem>()) {
                state.counters["draw_calls"] = rs->stats().drawCalls;
                state.counters["particles"] = rs->stats().particles;
            }
        }
    }
    if (draw) engine::Headless::Stop();
    engine::SettingsStore::ResetCurrent();
    engine::SaveDir::Reset();
    std::filesystem::remove_all(dir);
}

}  // namespace

static void BM_RewardMoment_Frame540x960(benchmark::State& state) { RewardMoment(state, true); }
BENCHMARK(BM_RewardMoment_Frame540x960)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_RewardMoment_CpuOnly(benchmark::State& state) { RewardMoment(state, false); }
BENCHMARK(BM_RewardMoment_CpuOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
