#pragma once
// Fixture for the shipped content: the game scene content/scenes/main.json with its panels,
// managers and level catalogue, loaded from the repository's content/ and played through
// injected pointer input only.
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
#include "support/TestEngine.h"

class ShippedGameTest : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }

    // Lower middle of the portrait screen: no button of the game screens lies there.
    static constexpr engine::Vec2 kFreePoint{540, 760};

    // Loads the shipped project's scene 0, as the program does.
    void LoadGame() {
        engine::SceneLoader::InstallProject();
        eng->LoadScene(0);
        Frames(30);  // the tap-to-start panel has shown
    }

    Level* level() const {
        LevelManager* lm = LevelManager::Instance();
        return lm ? lm->currentLevel.get() : nullptr;
    }
    engine::Node* L(const std::string& path) const {
        Level* l = level();
        return l ? l->node().Find(path) : nullptr;
    }
    engine::Node* Camera() const { return engine::Camera::main() ? &engine::Camera::main()->node() : nullptr; }
    engine::Vec3 CamPos() const { return Camera()->transform.position(); }

    static engine::Node* FindDeep(engine::Node& from, const std::string& name) {
        engine::Node* found = nullptr;
        from.Walk([&](engine::Node& n) {
            if (!found && n.name() == name) found = &n;
        }, true);
        return found;
    }
    engine::Node* Panel(const std::string& name) const { return eng->FindNode("MainCanvas")->Find("UI/" + name); }
    engine::Button* PanelButton(const std::string& panel, const std::string& button) const {
        engine::Node* p = Panel(panel);
        engine::Node* n = p ? FindDeep(*p, button) : nullptr;
        return n ? n->GetScript<engine::Button>() : nullptr;
    }
    bool PanelShown(const std::string& panel) const {
        engine::Node* p = Panel(panel);
        auto* a = p ? p->GetScript<engine::Animator>() : nullptr;
        return a && a->GetBool("IsShow");
    }

    static engine::Vec2 Center(engine::Script& s) {
        engine::Rect r = s.node().GetScript<engine::RectTransform>()->screenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    void Click(engine::Script& s) { Tap(Center(s)); }
    void Press(engine::Vec2 p = kFreePoint) {
        engine::Input::InjectPointerDown(p);
        Frames(1);
    }
    void Release(engine::Vec2 p = kFreePoint) {
        engine::Input::InjectPointerUp(p);
        Frames(1);
    }
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 1200) { return eng->RunUntil(pred, maxFrames); }
    void TapToStart() { Click(*PanelButton("TapToStartPanel", "TapToPlayButton")); }
};
