#pragma once
// Demo helper for the rig scene's buttons: swings a bone out about its own joint, or puts it
// back where another node is. A turn keeps the limb on its joint (a shove by an offset would
// pull the bone off its parent and stretch the skin between them).
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"

class RigArmPusher : public engine::Script {
    ENGINE_SCRIPT(RigArmPusher)
public:
    engine::Ref<engine::Node> target;
    engine::Ref<engine::Node> home;
    engine::Vec3 swing{0, 0, 70};  // degrees, world axes, applied on top of the bone's rotation

    void Push();
    void Return();

    static void Describe(engine::TypeBuilder<RigArmPusher>& t);
};
