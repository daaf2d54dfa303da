#include "game/ui/KeepUpright.h"

#include <cmath>

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"

ENGINE_REGISTER_SCRIPT(KeepUpright)

void KeepUpright::Describe(engine::TypeBuilder<KeepUpright>& t) { t.Op("Straighten", &KeepUpright::Straighten); }

void KeepUpright::Straighten() {
    engine::Node* root = &node();
    while (root->parent()) root = root->parent();
    const engine::Quat want = root->transform.rotation();
    const engine::Quat have = node().transform.rotation();
    // Same rotation (q and -q alike): leave the transform, and the layout, untouched.
    if (std::abs(glm::dot(want, have)) > 1 - 1e-7f) return;
    node().transform.SetRotation(want);
}
