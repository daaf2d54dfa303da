#include "game/fx/LevelCompleteExplosion.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(LevelCompleteExplosion)

void LevelCompleteExplosion::Describe(engine::TypeBuilder<LevelCompleteExplosion>& t) {
    t.Op("PlayEffect", &LevelCompleteExplosion::PlayEffect);
}

void LevelCompleteExplosion::Initialize() { SetEnabled(true); }

engine::Routine LevelCompleteExplosion::PlayEffects() {
    DLOG("PlayEffects");
    co_return;
}

void LevelCompleteExplosion::PlayEffect() { engine::StartRoutine(*this, PlayEffects()); }
