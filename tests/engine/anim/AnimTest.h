#pragma once
// Fixture for the animation tests: content from tests/fixtures/anim and a small node tree
// ("Rig" with a child "Arm") carrying an animator or a clip player.
#include <memory>
#include <string>

#include "AnimTestTarget.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "support/TestEngine.h"

class AnimTest : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("tests/fixtures/anim"); }

    engine::AnimatorController* Controller(const std::string& path) {
        return engine::AssetDatabase::Current().Load<engine::AnimatorController>(path);
    }
    engine::AnimationClip* Clip(const std::string& path) { return engine::AssetDatabase::Current().Load<engine::AnimationClip>(path); }

    // Builds the tree off-scene, so the animator meets its controller when the node goes live.
    engine::Animator* AddAnimated(const std::string& controllerPath, const std::string& name = "Rig") {
        auto root = std::make_unique<engine::Node>(name);
        target = root->AddScript<AnimTestTarget>();
        root->CreateChild("Arm");
        auto* a = root->AddScript<engine::Animator>();
        a->controller = engine::Ref<engine::AnimatorController>(Controller(controllerPath));
        rig = eng->AddToScene(std::move(root), scene);
        arm = rig->Find("Arm");
        return a;
    }

    engine::Animation* AddPlayer() {
        auto root = std::make_unique<engine::Node>("Figure");
        target = root->AddScript<AnimTestTarget>();
        auto* a = root->AddScript<engine::Animation>();
        a->playAutomatically = false;
        rig = eng->AddToScene(std::move(root), scene);
        return a;
    }

    AnimTestTarget* target = nullptr;
    engine::Node* rig = nullptr;
    engine::Node* arm = nullptr;
};
