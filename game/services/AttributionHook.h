#pragma once
// Stands for an install-attribution service; nothing is called.
#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"

class AttributionHook : public engine::Script {
    ENGINE_SCRIPT(AttributionHook)
public:
    static void Describe(engine::TypeBuilder<AttributionHook>&) {}
};
