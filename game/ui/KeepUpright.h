#pragma once
// Keeps its node upright on screen whatever its parents turn: a slot on a spinning wheel reads
// the right way up wherever it passes. The node's world rotation follows its root's (the
// canvas), set after the frame's updates and only when it has moved.
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"

class KeepUpright : public engine::Script {
    ENGINE_SCRIPT(KeepUpright)
public:
    void OnLateUpdate() override { Straighten(); }
    void Straighten();

    static void Describe(engine::TypeBuilder<KeepUpright>& t);
};
