#pragma once
// A burst of UI particles that scatter for 0.4 s and then fly to an icon, each reaching it as
// it expires 12 s later. Bound in the scene (PlayEffect); the particle system sits on this node.
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"
#include "engine/fx/ParticleSystem.h"
#include "game/fx/IntPair.h"

class IconParticleBurst : public engine::Script {
    ENGINE_SCRIPT(IconParticleBurst)
public:
    static constexpr float kScatterTime = 0.4f;
    static constexpr float kFlightTime = 12;

    engine::Ref<engine::ParticleSystem> rewardPS;  // the system on this node, taken when created
    engine::Ref<engine::Node> aspectTr;            // its world x scales between screen and particle space
    engine::Ref<engine::Node> energyIconTr;        // where the particles go
    IntPair particleCount{3, 5};                   // min included, max excluded
    float particlesSize = 25;

    void PlayEffect();
    void OnCreate() override;

    static void Describe(engine::TypeBuilder<IconParticleBurst>& t);
};
