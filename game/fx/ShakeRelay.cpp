/*
 * Chooses the nodes that a shake moves and passes them to the scene's CameraShake.
 */
#include "game/fx/ShakeRelay.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "game/fx/CameraShake.h"

ENGINE_REGISTER_SCRIPT(ShakeRelay)

void ShakeRelay::Describe(engine::TypeBuilder<ShakeRelay>& t) {
    t.Field("targets", &ShakeRelay::targets);
    t.Op("Shake", &ShakeRelay::Shake);
}

void ShakeRelay::Shake() {
    CameraShake* shake = CameraShake::Instance();
    if (!shake) {
        engine::Log::Warning("ShakeRelay on " + node().Path() + ": the scene has no CameraShake; nothing shakes");
        return;
    }
    // Leaving here keeps the target list of a running shake from being replaced under it.
    if (shake->isShaking) return;
    std::vector<engine::Ref<engine::Node>> list;
    for (const auto& t : targets)
        if (t) list.push_back(t);
    if (list.empty()) {
        // Climbs to the topmost ancestor; a node without a parent is its own root.
        engine::Node* root = &node();
        while (root->parent()) root = root->parent();
        list.emplace_back(root);
    }
    shake->targets = std::move(list);
    shake->Shake();
}
