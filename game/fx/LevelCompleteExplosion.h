#pragma once
// The level-complete particle sequence. For now a run writes its debug line and ends; the
// timed particle systems come with the effect itself.
#include "engine/core/TypeInfo.h"
#include "engine/routines/Routine.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

class LevelCompleteExplosion : public Singleton<LevelCompleteExplosion, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(LevelCompleteExplosion)
    DLOG_SWITCH(LevelCompleteExplosion)
public:
    void Initialize();

    // One run of the sequence; start it on this script.
    engine::Routine PlayEffects();
    void PlayEffect();

    static void Describe(engine::TypeBuilder<LevelCompleteExplosion>& t);
};
