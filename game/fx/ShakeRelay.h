#pragma once
// Lets an animation event of a level shake the view: clip events reach only the scripts on the
// animated node, and the scene's CameraShake lives in the main scene. The camera itself cannot
// be the target (the camera mover re-places it every frame after routines run), so the shake
// moves the level's own nodes instead: `targets`, or, when none are set, the root of this
// node's tree (the level). Seen through the camera the two look the same.
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"

class ShakeRelay : public engine::Script {
    ENGINE_SCRIPT(ShakeRelay)
public:
    std::vector<engine::Ref<engine::Node>> targets;

    // Hands the targets to the scene's CameraShake and starts a shake (ignored during one).
    void Shake();

    static void Describe(engine::TypeBuilder<ShakeRelay>& t);
};
