#include "game/flow/LevelLocation.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(LevelLocation)

engine::Ref<LevelLocation> LevelLocation::Current;

ENGINE_ON_RESET({ LevelLocation::Current.Reset(); });

void LevelLocation::Describe(engine::TypeBuilder<LevelLocation>& t) {
    t.Field("targetMercantPoint", &LevelLocation::targetMercantPoint);
    t.Field("enterMercantPoints", &LevelLocation::enterMercantPoints);
    t.Field("exitMercantPoints", &LevelLocation::exitMercantPoints);
    t.Field("isShowGizmo", &LevelLocation::isShowGizmo);
    t.Op("Activate", &LevelLocation::Activate);
}

void LevelLocation::Activate() {
    if (LevelLocation* cur = Current.get(); cur && cur != this) cur->node().SetActive(false);
    Current = this;
    node().SetActive(true);
}
