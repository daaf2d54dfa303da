/*
 * PlayEffect starts the routine that PlayEffects returns, with timing and stopping left to
 * ParticleSequence.
 */
#include "game/fx/LevelCompleteExplosion.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(LevelCompleteExplosion)

void LevelCompleteExplosion::Describe(engine::TypeBuilder<LevelCompleteExplosion>& t) {
    t.Field("m_data", &LevelCompleteExplosion::m_data);
    t.Field("m_lifetime", &LevelCompleteExplosion::m_lifetime);
    t.Op("PlayEffect", &LevelCompleteExplosion::PlayEffect);
}

void LevelCompleteExplosion::Initialize() { SetEnabled(true); }

engine::Routine LevelCompleteExplosion::PlayEffects() {
    DLOG("PlayEffects");
    // Not a coroutine itself: the log line is written at the call, and the sequence's routine is
    // handed on.
    return ParticleSequence::Run(m_data, m_lifetime);
}

void LevelCompleteExplosion::PlayEffect() { engine::StartRoutine(*this, PlayEffects()); }
