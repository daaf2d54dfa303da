/*
 * Finds the live pairing record behind a bone marker through the animator it was linked to,
 * falling back on the marker's own copy.
 */
#include "tools/rig/QBone.h"

#include "engine/content/ScriptType.h"
#include "tools/rig/QAnimator.h"

ENGINE_REGISTER_SCRIPT(QBone)

void QBone::Describe(engine::TypeBuilder<QBone>& t) { t.Field("controllableBone", &QBone::controllableBone); }

ControllableBone& QBone::controllable() {
    // Looked up by index on each call, since a pointer into the vector would dangle after a
    // reallocation.
    if (QAnimator* a = owner_.get(); a && index_ >= 0 && static_cast<size_t>(index_) < a->controllableBones.size())
        return a->controllableBones[static_cast<size_t>(index_)];
    return controllableBone;
}

void QBone::Link(QAnimator* owner, int index) {
    owner_ = engine::Ref<QAnimator>(owner);
    index_ = index;
    if (owner && index >= 0 && static_cast<size_t>(index) < owner->controllableBones.size())
        controllableBone = owner->controllableBones[static_cast<size_t>(index)];
}
