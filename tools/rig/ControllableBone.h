#pragma once
// One pairing of a visible bone with its invisible partner, stored with the scene.
#include "engine/content/FieldTraits.h"
#include "engine/core/Node.h"
#include "tools/rig/SyncTypes.h"

struct ControllableBone {
    engine::Ref<engine::Node> tr;             // the visible bone
    engine::Ref<engine::Node> animationBone;  // its invisible partner
    SyncTypes syncTypes = static_cast<SyncTypes>(kAllSyncTypes);
    bool isControlledByAnimation = true;  // false leaves the visible bone alone

    static void DescribeStruct(engine::StructBuilder<ControllableBone>& b) {
        b.Field("tr", &ControllableBone::tr)
            .Field("animationBone", &ControllableBone::animationBone)
            .Field("syncTypes", &ControllableBone::syncTypes)
            .Field("isControlledByAnimation", &ControllableBone::isControlledByAnimation);
    }
};
