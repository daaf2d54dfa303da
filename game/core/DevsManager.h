#pragma once
// An empty developers' singleton: the accessor only.
#include "engine/content/ScriptType.h"
#include "game/core/Singleton.h"

class DevsManager : public Singleton<DevsManager, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(DevsManager)
public:
    void Initialize() {}
};
