/*
 * Answers group questions by walking from a node towards the root and stopping at the first active
 * canvas. Enabling or disabling a group marks that canvas dirty, so that its graphics collect
 * their groups again.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(CanvasGroup)

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

float CanvasGroup::clampedAlpha() const { return std::clamp(alpha, 0.0f, 1.0f); }

bool CanvasGroup::AllowsInteraction(const Node& n) {
    for (const Node* a = &n; a; a = a->parent()) {
        if (auto* g = a->GetScript<CanvasGroup>(); g && g->isActiveAndEnabled() && !g->interactable) return false;
        // Tested after the group, so a group on the canvas's own node still counts.
        if (auto* c = a->GetScript<Canvas>(); c && c->isActiveAndEnabled()) break;
    }
    return true;
}

float CanvasGroup::AlphaAt(const Node& n) {
    float a = 1;
    for (const Node* at = &n; at; at = at->parent()) {
        // Clamping comes before the product: 0.5 inside a group at 1.4 gives 0.5, not 0.7.
        if (auto* g = at->GetScript<CanvasGroup>(); g && g->isActiveAndEnabled()) a *= g->clampedAlpha();
        if (auto* c = at->GetScript<Canvas>(); c && c->isActiveAndEnabled()) break;
    }
    return a;
}

void CanvasGroup::OnEnable() { Canvas::MarkStructureDirtyAbove(node()); }
void CanvasGroup::OnDisable() { Canvas::MarkStructureDirtyAbove(node()); }

}  // namespace engine
