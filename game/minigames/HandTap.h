#pragma once
// Tap particles that the hand's animations ask for through their events.
#include "engine/core/TypeInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/fx/ParticleSystem.h"

class HandTap : public engine::Script {
    ENGINE_SCRIPT(HandTap)
public:
    bool _enabled = false;
    engine::Ref<engine::ParticleSystem> _fingerTapEffect;
    engine::Ref<engine::ParticleSystem> _bellyTapEffect;

    // Animation events; nothing happens while _enabled is off.
    void PlayFingerTapEffect();
    void PlayBellyTapEffect();

    static void Describe(engine::TypeBuilder<HandTap>& t);
};
