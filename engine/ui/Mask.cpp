#include "engine/ui/Mask.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(Mask)

void Mask::Describe(TypeBuilder<Mask>& t) { t.Field("showMaskGraphic", &Mask::showMaskGraphic); }

Graphic* Mask::graphic() const { return GetScript<Graphic>(); }

namespace {
void Touch(const Node& n) {
    for (const Node* a = &n; a; a = a->parent())
        if (auto* c = a->GetScript<Canvas>(); c && c->isActiveAndEnabled()) {
            c->MarkStructureDirty();
            return;
        }
}
}  // namespace

void Mask::OnEnable() { Touch(node()); }
void Mask::OnDisable() { Touch(node()); }

}  // namespace engine
