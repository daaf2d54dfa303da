#pragma once
// The level-complete particle sequence (confetti bursts, each with its own delay), started when
// the player takes the level reward. A second instance destroys its own node silently.
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/routines/Routine.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"
#include "game/fx/ParticleSequence.h"

class LevelCompleteExplosion : public Singleton<LevelCompleteExplosion, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(LevelCompleteExplosion)
    DLOG_SWITCH(LevelCompleteExplosion)
public:
    using Data = ParticleSequence::Data;

    std::vector<Data> m_data;  // the effect's systems, in the scene's order
    float m_lifetime = 5;      // seconds of one run; at its end every system is stopped

    void Initialize();

    // One run of the sequence; start it on this script.
    engine::Routine PlayEffects();
    void PlayEffect();

    static void Describe(engine::TypeBuilder<LevelCompleteExplosion>& t);
};
