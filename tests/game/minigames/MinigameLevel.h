#pragma once
// Fixture for the mini-game tests: the twelve-panel UI scene of tests/fixtures/ui with the
// game's managers, a camera mover on the main camera and the catalogue of
// tests/fixtures/minigames (levels/minigames.json: cut, fingers, push, tongue and a marriage
// chooser; levels/choosers.json: two pregnancy choosers). Played through injected pointer input.
#include <fstream>
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/fx/CameraMover.h"
#include "game/ui/UIManager.h"
#include "support/LevelPlayTest.h"

class MinigameLevelTest : public testing_support::LevelPlayTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("tests/fixtures/minigames"); }

    // A screen point that no widget of the panel scene covers.
    static constexpr engine::Vec2 kFreePoint{1012.5f, 1849.5f};

    static engine::Json* FindRoot(engine::Json& scene, const std::string& name) {
        for (auto& r : scene["roots"])
            if (r.value("name", std::string()) == name) return &r;
        return nullptr;
    }

    // Loads the game scene as scene 0; `edit` may change its JSON first.
    void LoadGame(const std::function<void(engine::Json&)>& edit = {}) {
        std::ifstream in(testing_support::SourcePath("tests/fixtures/ui/scenes/main.json"));
        engine::Json j = engine::Json::parse(in);
        engine::Json& cam = *FindRoot(j, "Main Camera");
        cam["scripts"].push_back({{"type", "CameraMover"}, {"fields", {{"isAlwaysMoving", true}, {"smooth", 1.5}}}});
        engine::Json& managers = *FindRoot(j, "Managers");
        managers["scripts"].push_back(
            {{"type", "EditorDatabase"},
             {"fields", {{"levelDatas", {{{"asset", "levels/minigames.json"}}, {{"asset", "levels/choosers.json"}}}}}}});
        managers["scripts"].push_back({{"type", "LevelManager"}});
        if (edit) edit(j);
        eng->sceneCount = 1;
        eng->sceneBuilder = [j](int) {
            auto roots = engine::SceneLoader::LoadRoots(j["roots"], "scenes/main.json", "/roots");
            auto s = std::make_unique<engine::Scene>("Game", 0);
            for (auto& r : roots) s->AddRoot(std::move(r));
            return s;
        };
        eng->LoadScene(0);
        Frames(30);  // the tap-to-start panel has shown
    }

    template <typename T>
    T* Mini(const std::string& name) const {
        engine::Node* n = L("Sequence/" + name);
        return n ? n->GetScript<T>() : nullptr;
    }
    engine::Animator* AnimatorOf(const std::string& path) const {
        engine::Node* n = L(path);
        return n ? n->GetScript<engine::Animator>() : nullptr;
    }
    engine::Node* UiNode(const std::string& path) const { return eng->FindNode("MainCanvas")->Find("UI/" + path); }
    engine::Button* PanelButton(const std::string& panel, const std::string& button) const {
        engine::Node* n = UiNode(panel + "/Content/" + button);
        return n ? n->GetScript<engine::Button>() : nullptr;
    }
    // Whether a panel with a controller is asked to show.
    bool PanelShown(const std::string& panel) const {
        auto* a = UiNode(panel)->GetScript<engine::Animator>();
        return a->GetBool("IsShow");
    }
    // The screen point of a world position, seen by the main camera now.
    static engine::Vec2 ScreenOf(engine::Node* n) {
        engine::Vec3 s = engine::Camera::main()->WorldToScreenPoint(n->transform.position());
        return {s.x, s.y};
    }
    void Press(engine::Vec2 p = kFreePoint) { PressAt(p); }
    void Release(engine::Vec2 p = kFreePoint) { ReleaseAt(p); }

    void TapToStart() { Click(*PanelButton("TapToStartPanel", "TapToPlayButton")); }
};
