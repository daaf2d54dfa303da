// Loading the shipped game: the main scene with its catalogue's six level templates, each
// built from nested template files (figures, hands, props, mini-games). TAPSTORY_CONTENT
// points it at another content folder (to compare two forms of the same content).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/savedir/SaveDir.h"
#include "engine/platform/store/SettingsStore.h"

namespace {

void BM_LoadMainSceneAndLevels(benchmark::State& state) {
    engine::Log::SetConsole(false);
    auto dir = std::filesystem::temp_directory_path() / ("tapstory-bench-content-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::SaveDir::Set(dir);
    engine::SettingsStore::OpenCurrent(dir);
    const char* root = std::getenv("TAPSTORY_CONTENT");
    engine::AssetDatabase::SetRoot(root ? std::string(root) : std::string(TAPSTORY_SOURCE_DIR) + "/content");
    size_t levels = 0;
    for (auto _ : state) {
        engine::Engine e({.fixedFrameTime = 1.0 / 60.0});
        auto scene = engine::SceneLoader::LoadSceneFile("scenes/main.json", 0);
        levels = 0;
        for (int i = 1; i <= 6; ++i) levels += engine::AssetDatabase::Current().IsLoaded("levels/level" + std::to_string(i) + ".json");
        benchmark::DoNotOptimize(scene.get());
    }
    state.SetLabel(std::to_string(levels) + " levels loaded");
    engine::SettingsStore::ResetCurrent();
    engine::SaveDir::Reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadMainSceneAndLevels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
