/*
 * Links a drawable widget to the canvas that lists it. Enabling only marks the canvas dirty; its
 * rebuild then fills in the canvas pointer, draw index and mask index, and the getters here
 * trigger that rebuild when they find the list stale. Enclosing groups are cached against the
 * stamp of the same rebuild.
 */
#include "engine/ui/Graphic.h"

#include "engine/content/ScriptType.h"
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
    // The canvas is searched for because canvas_ stays unset until a rebuild lists this graphic.
    if (Canvas* c = FindCanvas(node())) c->MarkStructureDirty();
}

void Graphic::OnDisable() {
    // Must come before the resets below, as ForgetGraphic finds the slot through drawIndex_.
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
    // Read again, since validating may have set or cleared it.
    return canvas_;
}

int Graphic::drawOrder() { return canvas() ? drawIndex_ : -1; }

int Graphic::maskIndex() { return canvas() ? maskIndex_ : -1; }

namespace {
void CollectGroups(const Node& from, const Node* stop, std::vector<Ref<CanvasGroup>>& out) {
    out.clear();
    for (const Node* a = &from; a; a = a->parent()) {
        if (auto* g = a->GetScript<CanvasGroup>(); g && g->isActiveAndEnabled()) out.emplace_back(g);
        // Checked after collecting, so groups on the canvas's node are included.
        if (a == stop) break;
        if (!stop)
            if (auto* c = a->GetScript<Canvas>(); c && c->isActiveAndEnabled()) break;
    }
}
}  // namespace

const std::vector<Ref<CanvasGroup>>& Graphic::groups() const {
    // Listed: the walk is redone once per draw list build, not per frame. Unlisted (not drawn):
    // walked each time.
    if (!canvas_ || groupsVisit_ != visit_) {
        CollectGroups(node(), canvas_ ? &canvas_->node() : nullptr, groups_);
        // An unlisted graphic stores 0, so the list is not taken for that of a later build.
        groupsVisit_ = canvas_ ? visit_ : 0;
    }
    return groups_;
}

float Graphic::groupAlpha() const {
    float a = 1;
    // A reference that no longer yields a group is skipped and leaves the product unchanged.
    for (const auto& r : groups())
        if (CanvasGroup* g = r.get()) a *= g->clampedAlpha();
    return a;
}

bool Graphic::groupsBlockRaycasts() const {
    for (const auto& r : groups())
        if (CanvasGroup* g = r.get(); g && !g->blocksRaycasts) return false;
    return true;
}

}  // namespace engine
