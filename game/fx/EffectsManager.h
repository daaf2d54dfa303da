#pragma once
// Short-lived reward effects. For now CreateEarningEffect writes its debug line only; the
// effect templates come with the effects manager itself.
#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

class EffectsManager : public Singleton<EffectsManager, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(EffectsManager)
    DLOG_SWITCH(EffectsManager)
public:
    void Initialize();

    // The earnings pop-up at the screen point of worldPos, showing money.
    void CreateEarningEffect(engine::Vec3 worldPos, double money);
};
