#pragma once
// A single 3D coin that rises along world up at `speed` while its "Show" animation plays at the
// same speed, and is destroyed after a set time.
#include "engine/anim/Animator.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"

class CoinEntity3D : public engine::Script {
    ENGINE_SCRIPT(CoinEntity3D)
public:
    engine::Ref<engine::Animator> animator;
    float speed = 1;  // animation speed and rising speed (units per second)

    void Run(float size, float speed, float duration);
    void OnUpdate() override;

    static void Describe(engine::TypeBuilder<CoinEntity3D>& t);
};
