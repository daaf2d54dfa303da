/*
 * Run sets size, speed and lifetime once; OnUpdate then lifts the coin by speed times frame time,
 * so speed 2 for 1.5 s gives about 3 units.
 */
#include "game/fx/CoinEntity3D.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

ENGINE_REGISTER_SCRIPT(CoinEntity3D)

void CoinEntity3D::Describe(engine::TypeBuilder<CoinEntity3D>& t) {
    t.Field("animator", &CoinEntity3D::animator);
    t.Field("speed", &CoinEntity3D::speed);
}

void CoinEntity3D::Run(float size, float animationSpeed, float duration) {
    speed = animationSpeed;
    transform().SetLocalScale(engine::Vec3(size));
    if (animator) {
        animator->speed = animationSpeed;
        animator->Play("Show");
    }
    // Set outside the animator check, so a coin without one goes away too.
    engine::Destroy(&node(), duration);
}

void CoinEntity3D::OnUpdate() { transform().Translate(engine::Vec3(0, 1, 0) * (speed * engine::Time::deltaTime())); }
