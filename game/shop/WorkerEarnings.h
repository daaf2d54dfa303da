#pragma once
// A worker's pay: Earn, bound to the worker's own clip event at the moment it is paid (the
// merchant's exchange), hands the worker's position to GameManager.OnEvent_AddEarnings, which
// shows the earnings pop-up over it and adds the money. Clip events reach only the scripts on
// the animated node, and a binding passes at most one literal, never a position.
#include "engine/core/Math.h"
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"

class WorkerEarnings : public engine::Script {
    ENGINE_SCRIPT(WorkerEarnings)
public:
    engine::Vec3 offset{0, 0, 0};  // from this node's position, in world axes: where the pop-up shows

    // Without a GameManager in the scene: one error naming this node, nothing paid.
    void Earn();

    static void Describe(engine::TypeBuilder<WorkerEarnings>& t);
};
