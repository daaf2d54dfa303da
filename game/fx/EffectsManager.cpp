#include "game/fx/EffectsManager.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(EffectsManager)

void EffectsManager::Initialize() {
    DLOG_ENABLED();
    SetEnabled(true);
}

void EffectsManager::CreateEarningEffect(engine::Vec3, double money) { DLOG("CreateEarningEffect {0}", money); }
