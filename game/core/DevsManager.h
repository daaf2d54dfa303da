#pragma once
// An empty developers' singleton: the accessor only.
#include "engine/core/TypeInfo.h"
#include "game/core/Singleton.h"

class DevsManager : public Singleton<DevsManager, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(DevsManager)
public:
    void Initialize() {}
};
