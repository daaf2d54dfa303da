#pragma once
// Base of the level's mini-games: starting one sends the camera to its viewpoint, completing
// one hands over to the next mini-game of the level inside the same call.
#include "engine/anim/Animator.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"

class MinigameBase : public engine::Script {
    ENGINE_SCRIPT(MinigameBase)
public:
    engine::Ref<engine::Node> camTransform;  // the mini-game's camera viewpoint
    bool isSlowCameraMoving = false;         // glide at 2.5 instead of 250
    // The animation controller on the mini-game's own node, found at creation.
    engine::Ref<engine::Animator> animator;

    // Throws when the node carries no animation controller (a fault of the scene).
    void OnCreate() override;
    virtual void StartMiniGame();
    virtual void CompleteMiniGame();

    static void Describe(engine::TypeBuilder<MinigameBase>& t);

protected:
    MinigameBase() = default;
};
