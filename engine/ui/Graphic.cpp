#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(Graphic)

void Graphic::Describe(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color);
    t.Field("material", &Graphic::material);
    t.Field("raycastTarget", &Graphic::raycastTarget);
}

namespace {
Canvas* FindCanvas(const Node& n) {
    for (const Node* a = &n; a; a = a->parent())
        if (auto* c = a->GetScript<Canvas>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}
}  // namespace

void Graphic::OnCreate() {
    if (!GetScript<RectTransform>()) node().AddScript<RectTransform>();
}

void Graphic::OnEnable() {
    if (Canvas* c = FindCanvas(node())) c->MarkStructureDirty();
}

void Graphic::OnDisable() {
    if (canvas_) canvas_->ForgetGraphic(*this);
    canvas_ = nullptr;
    drawIndex_ = -1;
}

RectTransform* Graphic::rectTransform() { return GetScript<RectTransform>(); }

Canvas* Graphic::canvas() {
    // Cheap while the draw list stands: the renderer asks this for every graphic it draws.
    if (canvas_ && !canvas_->structureDirty()) return canvas_;
    Canvas* c = canvas_;
    if (!c && isActiveAndEnabled()) c = FindCanvas(node());
    if (c) c->ValidateLayout();
    return canvas_;
}

int Graphic::drawOrder() {
    return canvas() ? drawIndex_ : -1;
}

int Graphic::maskIndex() {
    return canvas() ? maskIndex_ : -1;
}

}  // namespace engine
