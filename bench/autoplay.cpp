// The whole game loop under the bot: 20 levels of the fixture game (and of the shipped content)
// played headless at a fixed 1/60 s frame, from the tap-to-start to the last reward. The
// counter game_s_per_wall_s is how many seconds of game time run per second of wall time
// (the target is 200 or more).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/core/Log.h"
#include "engine/platform/savedir/SaveDir.h"
#include "engine/platform/store/SettingsStore.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/autoplay/AutoplayGame.h"

namespace {

enum class Game { Fixture, Shipped };

// Plays 20 levels per iteration from a fresh engine and save directory; only the frames count.
void PlayTwentyLevels(benchmark::State& state, Game game) {
    engine::Log::SetConsole(false);
    const auto dir = std::filesystem::temp_directory_path() / ("tapstory-bench-autoplay-" + std::to_string(::getpid()));
    double gameSeconds = 0, wallSeconds = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::SaveDir::Set(dir);
        engine::SettingsStore::OpenCurrent(dir);
        engine::AssetDatabase::SetRoot(game == Game::Fixture ? autoplay_fixture::ContentRoot(TAPSTORY_SOURCE_DIR)
                                                             : std::string(TAPSTORY_SOURCE_DIR) + "/content");
        {
            engine::Engine eng({.fixedFrameTime = 1.0 / 60.0});
            if (game == Game::Fixture) autoplay_fixture::InstallGame(eng, TAPSTORY_SOURCE_DIR);
            else engine::SceneLoader::InstallProject();
            eng.LoadScene(0);
            AutoPlayer* bot = AutoPlayer::Start({.levels = 20});
            bot->output = [](const std::string&) {};
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            int n = 0;
            while (!bot->done() && !bot->failed() && n < 20 * 60 * 120) {
                eng.RunFrame();
                ++n;
            }
            wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();
            if (!bot->done()) state.SkipWithError(("the bot did not finish: " + bot->failure()).c_str());
            gameSeconds += eng.time().time;
            frames += n;
        }
        engine::SettingsStore::ResetCurrent();
        engine::SaveDir::Reset();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
    state.counters["game_s"] = benchmark::Counter(gameSeconds / static_cast<double>(state.iterations()));
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
    state.counters["game_s_per_wall_s"] = benchmark::Counter(wallSeconds > 0 ? gameSeconds / wallSeconds : 0);
}

}  // namespace

static void BM_Autoplay_TwentyLevels(benchmark::State& state) { PlayTwentyLevels(state, Game::Fixture); }
BENCHMARK(BM_Autoplay_TwentyLevels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same over the shipped content/ (its six levels, then the catalogue again).
static void BM_Autoplay_TwentyShippedLevels(benchmark::State& state) { PlayTwentyLevels(state, Game::Shipped); }
BENCHMARK(BM_Autoplay_TwentyShippedLevels)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
