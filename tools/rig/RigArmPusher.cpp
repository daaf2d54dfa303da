/*
 * Moves a target node by a world-space offset or snaps it onto a home node's pose; either does
 * nothing when a node it needs is unset.
 */
#include "tools/rig/RigArmPusher.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"

ENGINE_REGISTER_SCRIPT(RigArmPusher)

void RigArmPusher::Describe(engine::TypeBuilder<RigArmPusher>& t) {
    t.Field("target", &RigArmPusher::target).Field("home", &RigArmPusher::home).Field("offset", &RigArmPusher::offset);
    t.Op("Push", &RigArmPusher::Push);
    t.Op("Return", &RigArmPusher::Return);
}

void RigArmPusher::Push() {
    // Pushes add up: two with the default offset move the target by (-1.8, 0.6, 0).
    if (engine::Node* n = target.get()) n->transform.SetPosition(n->transform.position() + offset);
}

void RigArmPusher::Return() {
    engine::Node* n = target.get();
    engine::Node* h = home.get();
    if (n && h) n->transform.SetPositionAndRotation(h->transform.position(), h->transform.rotation());
}
