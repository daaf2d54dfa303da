#pragma once
// The timed particle sequence as a plain scene script, for bindings: PlayEffect runs it;
// SimplePlayEffects restarts every system after a delay by switching their nodes off and on
// (systems that play when activated start again; the started flags are left alone).
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"
#include "engine/routines/Routine.h"
#include "game/fx/ParticleSequence.h"

class ParticleSystemsPlay : public engine::Script {
    ENGINE_SCRIPT(ParticleSystemsPlay)
public:
    using Data = ParticleSequence::Data;

    std::vector<Data> m_data;
    float m_lifetime = 5;

    engine::Routine PlayEffects();
    void PlayEffect();
    void SimplePlayEffects(float _delay);

    static void Describe(engine::TypeBuilder<ParticleSystemsPlay>& t);
};
