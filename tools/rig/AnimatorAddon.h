#pragma once
// A marker script with no behaviour of its own (scenes put it beside an animator).
#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"

class AnimatorAddon : public engine::Script {
    ENGINE_SCRIPT(AnimatorAddon)
public:
    static void Describe(engine::TypeBuilder<AnimatorAddon>&) {}
};
