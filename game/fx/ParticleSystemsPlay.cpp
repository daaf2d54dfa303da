/*
 * Offers two ways to play a list of particle systems: a timed run over m_data and a delayed
 * restart through the systems' nodes.
 */
#include "game/fx/ParticleSystemsPlay.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "game/core/CoroutineActions.h"

ENGINE_REGISTER_SCRIPT(ParticleSystemsPlay)

void ParticleSystemsPlay::Describe(engine::TypeBuilder<ParticleSystemsPlay>& t) {
    t.Field("m_data", &ParticleSystemsPlay::m_data);
    t.Field("m_lifetime", &ParticleSystemsPlay::m_lifetime);
    t.Op("PlayEffect", &ParticleSystemsPlay::PlayEffect);
    t.Op("SimplePlayEffects", &ParticleSystemsPlay::SimplePlayEffects);
}

// The routine reads both members by reference, so a lifetime changed during a run takes effect in
// it.
engine::Routine ParticleSystemsPlay::PlayEffects() { return ParticleSequence::Run(m_data, m_lifetime); }

void ParticleSystemsPlay::PlayEffect() { engine::StartRoutine(*this, PlayEffects()); }

void ParticleSystemsPlay::SimplePlayEffects(float _delay) {
    engine::Ref<ParticleSystemsPlay> self(this);
    CoroutineActions::ExecuteAction(_delay, [self] {
        if (!self) return;
        for (Data& d : self->m_data)
            if (d.ps) d.ps->node().SetActive(false);
        // A second pass, so every node is off before the first comes back on.
        for (Data& d : self->m_data)
            if (d.ps) d.ps->node().SetActive(true);
    });
}
