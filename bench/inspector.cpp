// The inspector over the shipped main scene, headless in the software renderer:
//   closed: a game frame plus what the window does for a closed inspector (collect the log)
//           against the same frame without it (target: no difference);
//   open:   building and drawing the inspector's ImGui frame with the tree expanded to the
//           current level and a node selected (target: 2 ms a frame).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <filesystem>
#include <string>

#include "engine/app/Headless.h"
#include "engine/app/ImGuiLayer.h"
#include "engine/app/Inspector.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/savedir/SaveDir.h"
#include "engine/platform/store/SettingsStore.h"
#include "engine/render/GlDevice.h"

namespace {

struct Game {
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> e;
    Game() {
        engine::Log::SetConsole(false);
        dir = std::filesystem::temp_directory_path() / ("tapstory-bench-inspector-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::SaveDir::Set(dir);
        engine::SettingsStore::OpenCurrent(dir);
        engine::AssetDatabase::SetRoot(std::string(TAPSTORY_SOURCE_DIR) + "/content");
        e = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0, .screenWidth = 540, .screenHeight = 960});
        engine::SceneLoader::InstallProject();
        e->LoadScene(0);
        e->RunFrames(30);
    }
    ~Game() {
        e.reset();
        engine::SettingsStore::ResetCurrent();
        engine::SaveDir::Reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_GameFrame(benchmark::State& state, bool withClosedInspector) {
    std::string why;
    if (!engine::Headless::Start(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    {
        Game g;
        engine::Inspector inspector;
        for (auto _ : state) {
            g.e->RunFrame();
            if (withClosedInspector) {
                inspector.CollectLog();
                benchmark::DoNotOptimize(inspector.wantsDrawing());
            }
        }
    }
    engine::Headless::Stop();
}
BENCHMARK_CAPTURE(BM_GameFrame, without_inspector, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameFrame, inspector_closed, true)->Unit(benchmark::kMillisecond);

void BM_InspectorOpen(benchmark::State& state) {
    std::string why;
    if (!engine::Headless::Start(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    {
        Game g;
        engine::ImGuiLayer layer;
        if (!layer.Start(nullptr, nullptr, &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        engine::Inspector inspector;
        inspector.SetOpen(true);
        // The level's root open in the tree, its hand selected.
        engine::Node* level = g.e->FindNode("Level1(Clone)");
        if (level) inspector.Select(level->Find("Hand") ? level->Find("Hand") : level);
        auto frame = [&] {
            engine::GlDevice::BindTarget(nullptr);
            layer.BeginFrame(540, 960, 1.0f / 60);
            inspector.Draw(*g.e);
            layer.EndFrame();
            glFinish();
        };
        g.e->RunFrame();
        frame();
        for (auto _ : state) frame();
        layer.Stop();
    }
    engine::Headless::Stop();
}
BENCHMARK(BM_InspectorOpen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
