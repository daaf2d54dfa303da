#pragma once
// Demo helper for the rig scene's buttons: pushes a bone away by an offset, or puts it back
// where another node is (a bone that follows by a distance weight stays where it is pushed).
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"

class RigArmPusher : public engine::Script {
    ENGINE_SCRIPT(RigArmPusher)
public:
    engine::Ref<engine::Node> target;
    engine::Ref<engine::Node> home;
    engine::Vec3 offset{-0.9f, 0.3f, 0};  // metres, world space

    void Push();
    void Return();

    static void Describe(engine::TypeBuilder<RigArmPusher>& t);
};
