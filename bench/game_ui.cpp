// Panel binding: LinkAll over the twelve-panel scene padded to 2,000 nodes (target: 2 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/savedir/SaveDir.h"
#include "engine/platform/store/SettingsStore.h"
#include "game/core/CollectorScript.h"
#include "game/ui/UIManager.h"

namespace {

// Measures how long the UI manager takes to bind its panels in a large scene. The benchmark reads
// the fixture scene as JSON, uses the recursive node count to work out how much filler to add, and
// hands the padded JSON to the engine through a scene builder. After loading, every iteration
// clears the bindings and links them again. Saves and settings go to a scratch directory that is
// deleted at the end.
int CountNodes(const engine::Json& n) {
    int c = 1;
    if (n.contains("children"))
        for (auto& ch : n["children"]) c += CountNodes(ch);
    return c;
}

void BM_LinkAll2000Nodes(benchmark::State& state) {
    engine::Log::SetConsole(false);
    auto dir = std::filesystem::temp_directory_path() / ("tapstory-bench-ui-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::SaveDir::Set(dir);
    engine::SettingsStore::OpenCurrent(dir);
    engine::AssetDatabase::SetRoot(std::string(TAPSTORY_SOURCE_DIR) + "/tests/fixtures/ui");
    {
        // Lives in an inner block so that the engine is destroyed before the settings and the save
        // directory are reset and the directory is deleted.
        engine::Engine e({.fixedFrameTime = 1.0 / 60.0});
        engine::Json j = engine::AssetDatabase::ReadJson("scenes/main.json");
        int nodes = 0;
        for (auto& r : j["roots"]) nodes += CountNodes(r);
        // Filler in groups of ten, with names that share parts of the panels' names.
        engine::Json world = {{"name", "World"}, {"children", engine::Json::array()}};
        // World itself counts towards the total.
        ++nodes;
        // Each pass adds a group node and up to nine children. From 1,995 nodes, the group makes
        // 1,996 and the inner loop stops after four children, at exactly 2,000.
        for (int g = 0; nodes < 2000; ++g) {
            engine::Json group = {{"name", "Group" + std::to_string(g)}, {"children", engine::Json::array()}};
            ++nodes;
            // Children 0, 3 and 6 of a group are Buttons, the other six Props. The number g * 10 +
            // i never repeats: child 3 of group 2 is Button23.
            for (int i = 0; i < 9 && nodes < 2000; ++i, ++nodes)
                group["children"].push_back({{"name", (i % 3 ? "Prop" : "Button") + std::to_string(g * 10 + i)}});
            world["children"].push_back(group);
        }
        j["roots"].push_back(world);
        e.sceneCount = 1;
        // Captures the padded JSON by value and builds new roots on each call, so the builder does
        // not depend on the local variable.
        e.sceneBuilder = [j](int) {
            auto roots = engine::SceneLoader::LoadRoots(j["roots"], "scenes/main.json", "/roots");
            auto s = std::make_unique<engine::Scene>("Bench", 0);
            for (auto& r : roots) s->AddRoot(std::move(r));
            return s;
        };
        e.LoadScene(0);
        e.RunFrames(2);
        UIManager* ui = UIManager::Instance();
        CollectorScript::Instance()->Reinitialize();
        for (auto _ : state) {
            // Clearing the canvas and the panels gives every iteration the same unbound start. It
            // happens inside the timed loop, so its small cost is part of the result.
            ui->canvas = nullptr;
            GeneratedUI::ForEachPanel(*ui, [](auto& p) { p = {}; });
            ui->LinkAll();
            benchmark::DoNotOptimize(ui->pregnancyChooserMinigamePanel.infoText.get());
        }
        state.SetLabel(std::to_string(nodes) + " nodes");
    }
    engine::SettingsStore::ResetCurrent();
    engine::SaveDir::Reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LinkAll2000Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
