// --watch: from saving a level file to the rebuilt level on screen (target: 100 ms). Each
// iteration writes levels/level1.json of a copy of the shipped content (a node moved), waits
// for the watcher to see it, reloads and runs the frame that starts the rebuilt level.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/app/ContentWatcher.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/savedir/SaveDir.h"
#include "engine/platform/store/SettingsStore.h"

namespace {

void BM_SaveLevelToRebuiltLevel(benchmark::State& state) {
    engine::Log::SetConsole(false);
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("tapstory-bench-reload-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    fs::copy(std::string(TAPSTORY_SOURCE_DIR) + "/content", dir / "content", fs::copy_options::recursive);
    engine::SaveDir::Set(dir / "save");
    engine::SettingsStore::OpenCurrent(dir / "save");
    engine::AssetDatabase::SetRoot(dir / "content");
    {
        engine::Engine e({.fixedFrameTime = 1.0 / 60.0, .screenWidth = 540, .screenHeight = 960});
        engine::SceneLoader::InstallProject();
        e.LoadScene(0);
        e.RunFrames(10);
        engine::ContentWatcher watcher(dir / "content");
        engine::Json level = engine::AssetDatabase::ReadJson("levels/level1.json");
        int i = 0;
        int failures = 0;
        for (auto _ : state) {
            level["root"]["position"] = {0, 0, 0.001 * (++i % 2)};
            {
                std::ofstream out(dir / "content/levels/level1.json", std::ios::trunc);
                out << level.dump(1) << "\n";
            }
            std::vector<std::string> changed;
            while (changed.empty()) changed = watcher.Poll();
            auto r = engine::ContentWatcher::Reload(e, changed);
            if (!r.reloaded) ++failures;
            e.RunFrame();
        }
        if (failures) state.SkipWithError("a reload failed");
    }
    engine::SettingsStore::ResetCurrent();
    engine::SaveDir::Reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_SaveLevelToRebuiltLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
