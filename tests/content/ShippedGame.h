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
#include "support/LevelPlayTest.h"

class ShippedGameTest : public testing_support::LevelPlayTest {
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

    static engine::Node* FindDeep(engine::Node& from, const std::string& name) {
        engine::Node* found = nullptr;
        from.Walk(
            [&](engine::Node& n) {
                if (!found && n.name() == name) found = &n;
            },
            true);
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

    void Press(engine::Vec2 p = kFreePoint) { PressAt(p); }
    void Release(engine::Vec2 p = kFreePoint) { ReleaseAt(p); }
    void TapToStart() { Click(*PanelButton("TapToStartPanel", "TapToPlayButton")); }
};
