#pragma once
// The fixture game for the bot, without GoogleTest (the benchmark uses it too): the twelve-panel
// scene of tests/fixtures/ui as scene 0, with a camera mover on the main camera and the
// catalogue of tests/fixtures/minigames (a level of cut, fingers, push, tongue and a marriage
// chooser, then a level with two pregnancy choosers). The asset root must be
// tests/fixtures/minigames.
#include <nlohmann/json.hpp>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/content/SceneLoader.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace autoplay_fixture {

inline std::string ContentRoot(const std::string& sourceDir) { return sourceDir + "/tests/fixtures/minigames"; }

// The game scene's JSON: the panel scene plus the camera mover and the level catalogue.
inline engine::Json GameScene(const std::string& sourceDir) {
    std::ifstream in(sourceDir + "/tests/fixtures/ui/scenes/main.json");
    engine::Json j = engine::Json::parse(in);
    auto root = [&](const std::string& name) -> engine::Json& {
        for (auto& r : j["roots"])
            if (r.value("name", std::string()) == name) return r;
        throw std::runtime_error("the fixture scene has no root " + name);
    };
    root("Main Camera")["scripts"].push_back({{"type", "CameraMover"}, {"fields", {{"isAlwaysMoving", true}, {"smooth", 1.5}}}});
    engine::Json& managers = root("Managers");
    managers["scripts"].push_back(
        {{"type", "EditorDatabase"},
         {"fields", {{"levelDatas", {{{"asset", "levels/minigames.json"}}, {{"asset", "levels/choosers.json"}}}}}}});
    managers["scripts"].push_back({{"type", "LevelManager"}});
    return j;
}

// Sets scene 0 of the engine to the fixture game; `edit` may change the scene's JSON first.
// The caller loads it (engine.LoadScene(0)).
inline void InstallGame(engine::Engine& eng, const std::string& sourceDir, const std::function<void(engine::Json&)>& edit = {}) {
    engine::Json j = GameScene(sourceDir);
    if (edit) edit(j);
    eng.sceneCount = 1;
    eng.sceneBuilder = [j](int) {
        auto roots = engine::SceneLoader::LoadRoots(j["roots"], "scenes/main.json", "/roots");
        auto s = std::make_unique<engine::Scene>("Game", 0);
        for (auto& r : roots) s->AddRoot(std::move(r));
        return s;
    };
}

}  // namespace autoplay_fixture
