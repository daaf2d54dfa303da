#pragma once
// The marker on a visible bone: its pairing record, so other scripts can find how the bone
// follows and switch the following off (controllable().isControlledByAnimation = false).
// The scene stores a copy of the record; when the QAnimator starts it points the marker at
// its own record, taking the marker's sync types first.
#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"
#include "tools/rig/ControllableBone.h"

class QAnimator;

class QBone : public engine::Script {
    ENGINE_SCRIPT(QBone)
public:
    ControllableBone controllableBone;

    // The animator's record once linked, else the stored copy.
    ControllableBone& controllable();
    void Link(QAnimator* owner, int index);

    static void Describe(engine::TypeBuilder<QBone>& t);

private:
    engine::Ref<QAnimator> owner_;
    int index_ = -1;
};
