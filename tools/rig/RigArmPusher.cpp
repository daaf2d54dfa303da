/*
 * Turns a target node by a set swing or copies another node's pose onto it, both exposed as ops;
 * unset references make either do nothing.
 */
#include "tools/rig/RigArmPusher.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"

ENGINE_REGISTER_SCRIPT(RigArmPusher)

void RigArmPusher::Describe(engine::TypeBuilder<RigArmPusher>& t) {
    t.Field("target", &RigArmPusher::target).Field("home", &RigArmPusher::home).Field("swing", &RigArmPusher::swing);
    t.Op("Push", &RigArmPusher::Push);
    t.Op("Return", &RigArmPusher::Return);
}

void RigArmPusher::Push() {
    // Pushes add up, since each starts from the current rotation: two at the default swing leave
    // the bone 140 degrees round z.
    if (engine::Node* n = target.get()) n->transform.SetRotation(engine::math::FromEuler(swing) * n->transform.rotation());
}

void RigArmPusher::Return() {
    engine::Node* n = target.get();
    engine::Node* h = home.get();
    if (n && h) n->transform.SetPositionAndRotation(h->transform.position(), h->transform.rotation());
}
