// The mini-game scripts on hand-built nodes: scene faults and the small effect script.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/content/AssetDatabase.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/minigames/CutMinigame.h"
#include "game/minigames/FingerController.h"
#include "game/minigames/FingersMinigame.h"
#include "game/minigames/HandAnimatorController.h"
#include "game/minigames/HandTap.h"
#include "game/minigames/PushMinigame.h"
#include "support/TestEngine.h"

// The tests use the scene, log and engine of EngineTest. Several of them build a node tree
// detached and hand it over with AddToScene, so that fields and children are set before the
// scripts enter the scene.
class MinigameScripts : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("tests/fixtures/minigames"); }
};

// A mini-game node without an animation controller is a fault of the scene: the creation
// raises an error naming the node.
TEST_F(MinigameScripts, MiniGameWithoutAnimatorRaisesAtCreation) {
    // AddScript takes the script type as a template argument, so each row wraps its own call in a
    // function to let one loop cover all four types.
    struct Case {
        const char* name;
        std::function<void(engine::Node&)> add;
    };
    const Case cases[] = {
        {"CutNode", [](engine::Node& n) { n.AddScript<CutMinigame>(); }},
        {"FingersNode", [](engine::Node& n) { n.AddScript<FingersMinigame>(); }},
        {"PushNode", [](engine::Node& n) { n.AddScript<PushMinigame>(); }},
        {"HandNode", [](engine::Node& n) { n.AddScript<HandAnimatorController>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the "Animator" error of an earlier row would satisfy the check for a later
        // one.
        log.Clear();
        c.add(*AddNode(c.name));
        // No frame runs between adding the script and these checks, so the error has to be logged
        // during creation itself.
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.name)) << log.Dump();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Animator")) << log.Dump();
    }
}

// The controller is never given a mini-game here, so PlayFingerAnimation has none to work with.
// The fault is checked on both routes: through the clip, where it ends up in the log, and by a
// direct call, where the exception reaches the caller.
TEST_F(MinigameScripts, PlayFingerAnimationWithoutAFingersMiniGameRaises) {
    auto hand = std::make_unique<engine::Node>("Hand");
    auto* a = hand->AddScript<engine::Animator>();
    a->controller = engine::AssetDatabase::Current().Load<engine::AnimatorController>("controllers/hand.json");
    hand->AddScript<HandAnimatorController>();
    hand->AddScript<HandTap>();
    for (int i = 1; i <= 4; ++i) hand->CreateChild("Finger" + std::to_string(i));
    engine::Node* h = eng->AddToScene(std::move(hand), scene);
    // Proves the hand itself was set up without an error, so that what follows comes from the
    // missing mini-game.
    ASSERT_FALSE(log.Contains(engine::LogLevel::Error, "Hand")) << log.Dump();
    // The hand's finger clip calls PlayFingerAnimation back 0.3 s in.
    h->GetScript<engine::Animator>()->SetTrigger("Finger_1");
    // 30 frames reach the callback at 0.3 s only while the frame step is at least 0.01 s; a
    // smaller step needs more frames.
    Frames(30);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "PlayFingerAnimation")) << log.Dump();
    EXPECT_THROW(h->GetScript<HandAnimatorController>()->PlayFingerAnimation(FingerType::Finger_1), std::runtime_error);
}

// Counterpart of the test above: once PlayFingersAnimation has stored the mini-game,
// PlayFingerAnimation no longer throws, even for a finger value that starts no animation.
TEST_F(MinigameScripts, PlayFingersAnimationRemembersTheMiniGameAlsoForAValueWithoutTrigger) {
    auto hand = std::make_unique<engine::Node>("Hand");
    hand->AddScript<engine::Animator>()->controller =
        engine::AssetDatabase::Current().Load<engine::AnimatorController>("controllers/hand.json");
    auto* controller = hand->AddScript<HandAnimatorController>();
    auto mini = std::make_unique<engine::Node>("Fingers");
    mini->AddScript<engine::Animator>()->controller =
        engine::AssetDatabase::Current().Load<engine::AnimatorController>("controllers/fingers.json");
    auto* fingers = mini->AddScript<FingersMinigame>();
    eng->AddToScene(std::move(hand), scene);
    eng->AddToScene(std::move(mini), scene);

    controller->PlayFingersAnimation(static_cast<FingerType>(7), fingers);
    // Checked before any frame runs, so the mini-game must be stored by the call itself.
    EXPECT_EQ(controller->minigame.get(), fingers);
    Frames(2);
    // The value 7 fires no trigger, so the hand's state machine must still be at rest after two
    // frames.
    EXPECT_EQ(controller->animator->GetCurrentStateName(), "Idle");
    EXPECT_NO_THROW(controller->PlayFingerAnimation(static_cast<FingerType>(7)));
}

TEST_F(MinigameScripts, HandTapPlaysItsEffectsOnlyWhenEnabled) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "enabled" : "off");
        auto root = std::make_unique<engine::Node>(on ? "TapOn" : "TapOff");
        auto* finger = root->CreateChild("FingerFx")->AddScript<engine::ParticleSystem>();
        auto* belly = root->CreateChild("BellyFx")->AddScript<engine::ParticleSystem>();
        // A system that played on awake would report isPlaying without any tap, and the disabled
        // pass would fail.
        finger->playOnAwake = false;
        belly->playOnAwake = false;
        auto* tap = root->AddScript<HandTap>();
        tap->_enabled = on;
        tap->_fingerTapEffect = finger;
        tap->_bellyTapEffect = belly;
        // Ownership of the tree moves to the scene here; the raw pointers taken earlier stay
        // usable because the nodes themselves live on.
        eng->AddToScene(std::move(root), scene);
        tap->PlayFingerTapEffect();
        EXPECT_EQ(finger->isPlaying(), on);
        // Holds in both passes: the finger tap must not start the belly effect.
        EXPECT_FALSE(belly->isPlaying());
        tap->PlayBellyTapEffect();
        EXPECT_EQ(belly->isPlaying(), on);
    }
}

// Without a main camera the taps find nothing instead of failing every frame.
TEST_F(MinigameScripts, FingersTapWithoutMainCameraIsIgnored) {
    auto mini = std::make_unique<engine::Node>("Fingers");
    mini->AddScript<engine::Animator>()->controller =
        engine::AssetDatabase::Current().Load<engine::AnimatorController>("controllers/fingers.json");
    auto* fingers = mini->AddScript<FingersMinigame>();
    eng->AddToScene(std::move(mini), scene);
    // States the precondition: nothing in this scene has provided a main camera.
    EXPECT_FALSE(fingers->mainCamera);
    // Turned on so that the quiet log cannot be explained by tap catching being off.
    fingers->isCatchRaycast = true;
    log.Clear();
    Tap({540, 960});
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "Fingers")) << log.Dump();
}
