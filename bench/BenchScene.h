#pragma once
// A scene built from edited JSON, on a fresh temporary save folder, run for a few frames: the
// world the script benchmarks measure one frame of.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/savedir/SaveDir.h"
#include "engine/platform/store/SettingsStore.h"

namespace bench_support {

struct BenchScene {
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> e;

    // `contentRoot` is relative to the source tree; `edit` changes the scene file's JSON before it loads.
    template <typename Edit>
    BenchScene(const std::string& name, const std::string& contentRoot, const std::string& sceneFile, Edit&& edit) {
        engine::Log::SetConsole(false);
        dir = std::filesystem::temp_directory_path() / ("tapstory-bench-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::SaveDir::Set(dir);
        engine::SettingsStore::OpenCurrent(dir);
        engine::AssetDatabase::SetRoot(std::string(TAPSTORY_SOURCE_DIR) + "/" + contentRoot);
        e = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0});
        engine::Json j = engine::AssetDatabase::ReadJson(sceneFile);
        edit(j);
        e->sceneCount = 1;
        e->sceneBuilder = [j, sceneFile](int) {
            auto roots = engine::SceneLoader::LoadRoots(j["roots"], sceneFile, "/roots");
            auto s = std::make_unique<engine::Scene>("Bench", 0);
            for (auto& r : roots) s->AddRoot(std::move(r));
            return s;
        };
        e->LoadScene(0);
        e->RunFrames(2);
    }
    ~BenchScene() {
        e.reset();
        engine::SettingsStore::ResetCurrent();
        engine::SaveDir::Reset();
        std::filesystem::remove_all(dir);
    }
};

}  // namespace bench_support
