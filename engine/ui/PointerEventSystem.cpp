/*
 * Turns the mouse or touch state of a frame into calls on UI handlers. Canvases and canvasless
 * rectangles register here; RunPhase first settles their layout, then feeds Press, Drag and
 * Release. Press ray casts the point and keeps the receiving nodes in press_ and drag_, which the
 * later steps use instead of searching again. Ray casts read rectangles, masks and draw lists that
 * the canvas has stored, so a canvas must be validated before its graphics are tested.
 */
#include "engine/ui/PointerEventSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_SYSTEM(PointerEventSystem, 200);

namespace {
PointerEventSystem* g_current = nullptr;

// The first node from n upwards with an active, enabled script of handler kind H.
template <typename H>
Node* FindHandler(Node* n) {
    // The search starts at n itself. A node whose handlers are all disabled is passed over, so the
    // event goes on to an ancestor.
    for (; n; n = n->parent())
        for (auto& s : n->scripts())
            if (dynamic_cast<H*>(s.get()) && s->isActiveAndEnabled() && !s->pendingDestroy()) return n;
    return nullptr;
}

// Calls fn on every handler of kind H on the node; scripts removed by an earlier handler are skipped.
template <typename H, typename F>
void Deliver(Node& n, const char* what, F&& fn) {
    // Handlers may add or remove scripts on this node, which would upset a loop over scripts().
    // The targets are therefore collected first, and each is checked again just before its call.
    std::vector<Ref<Script>> targets;
    for (auto& s : n.scripts())
        if (dynamic_cast<H*>(s.get())) targets.emplace_back(s.get());
    for (auto& r : targets) {
        Script* s = r.get();
        if (!s || !s->isActiveAndEnabled()) continue;
        Engine::Current().Guard(s, what, [&] { fn(dynamic_cast<H*>(s)); });
    }
}

}  // namespace

bool PointerEventSystem::HitsGraphic(Canvas& c, const Graphic& g, Vec2 p) {
    // Reads stored geometry without bringing it up to date; the caller must have run
    // ValidateLayout on the canvas.
    if (!g.raycastTarget || !g.rect_->HitsComputed(p) || !g.groupsBlockRaycasts()) return false;
    const auto& masks = c.masks_;
    // Follows the parent links from the innermost mask outwards until -1; one miss rejects the
    // hit.
    for (int m = g.maskIndex_; m >= 0; m = masks[static_cast<size_t>(m)].parent)
        if (!masks[static_cast<size_t>(m)].rect->HitsComputed(p)) return false;
    return true;
}

PointerEventSystem::PointerEventSystem(Engine&) { g_current = this; }
PointerEventSystem::~PointerEventSystem() {
    if (g_current == this) g_current = nullptr;
}

PointerEventSystem* PointerEventSystem::Current() { return g_current; }

void PointerEventSystem::AddCanvas(Canvas& c) {
    // Adding a canvas that is already listed keeps its place in the order. The epoch still rises,
    // so loose rectangles look for a canvas again.
    if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end()) {
        c.registrationOrder_ = nextRegistration_++;
        canvases_.push_back(&c);
    }
    ++canvasEpoch_;
}

void PointerEventSystem::RemoveCanvas(Canvas& c) { canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &c), canvases_.end()); }

void PointerEventSystem::AddLoose(RectTransform& rt) {
    if (rt.loose_) return;
    rt.loose_ = true;
    rt.looseParent_ = rt.node().parent();
    // canvasEpoch_ starts at 1 and only grows here, so 0 does not match it.
    rt.looseEpoch_ = 0;  // look for a canvas at the next resolution
    loose_.push_back(&rt);
}

void PointerEventSystem::RemoveLoose(RectTransform& rt) {
    if (!rt.loose_) return;
    rt.loose_ = false;
    loose_.erase(std::remove(loose_.begin(), loose_.end(), &rt), loose_.end());
}

void PointerEventSystem::ResolveLoose() {
    for (RectTransform* rt : loose_) {
        // Nothing to look for while the direct parent is the same and no canvas was added since
        // the last search.
        if (rt->looseParent_ == rt->node().parent() && rt->looseEpoch_ == canvasEpoch_) continue;
        rt->looseParent_ = rt->node().parent();
        rt->looseEpoch_ = canvasEpoch_;
        for (Node* a = &rt->node(); a; a = a->parent())
            if (auto* c = a->GetScript<Canvas>(); c && c->isActiveAndEnabled()) {
                c->MarkStructureDirty();  // its rebuild takes the rectangle off this list
                break;
            }
    }
}

const std::vector<Canvas*>& PointerEventSystem::canvasesTopFirst() {
    sorted_ = canvases_;
    std::stable_sort(sorted_.begin(), sorted_.end(), [](const Canvas* a, const Canvas* b) {
        // With canvases registered as A (order 0), B (order 5) and C (order 0), the result is B,
        // C, A: the higher order first, then the later registration.
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder > b->sortingOrder;
        return a->registrationOrder_ > b->registrationOrder_;
    });
    return sorted_;
}

std::vector<RaycastResult> PointerEventSystem::RaycastAll(Vec2 p) {
    ResolveLoose();
    std::vector<RaycastResult> out;
    for (Canvas* c : canvasesTopFirst()) {
        // Validation may rebuild the draw list, so it comes before graphics_ is read.
        c->ValidateLayout();
        const auto& gs = c->graphics_;
        // Walks from the last drawn to the first. The test happens before the decrement, so the
        // unsigned index ends cleanly at 0 and an empty list is skipped.
        for (size_t i = gs.size(); i-- > 0;) {
            Graphic* g = gs[i];
            if (g && HitsGraphic(*c, *g, p))
                out.push_back({Ref<Graphic>(g), Ref<Node>(&g->node()), Ref<Canvas>(c), c->sortingOrder, static_cast<int>(i)});
        }
    }
    return out;
}

Graphic* PointerEventSystem::RaycastTop(Vec2 p) {
    ResolveLoose();
    for (Canvas* c : canvasesTopFirst()) {
        c->ValidateLayout();
        const auto& gs = c->graphics_;
        for (size_t i = gs.size(); i-- > 0;)
            if (Graphic* g = gs[i]; g && HitsGraphic(*c, *g, p)) return g;
    }
    return nullptr;
}

bool PointerEventSystem::IsPointOverUI(Vec2 p, const std::vector<std::string>& excluded) {
    // Without exclusions the first hit settles the answer, so the full list need not be built.
    if (excluded.empty()) return RaycastTop(p) != nullptr;
    for (auto& r : RaycastAll(p))
        if (Node* n = r.node.get())
            if (std::find(excluded.begin(), excluded.end(), n->name()) == excluded.end()) return true;
    return false;
}

bool PointerEventSystem::IsPointerOverUI() { return IsPointOverUI(Input::mousePosition()); }
bool PointerEventSystem::IsPointerOverUI(const std::vector<std::string>& excluded) {
    return IsPointOverUI(Input::mousePosition(), excluded);
}

void PointerEventSystem::SetFocused(InputField* f) {
    InputField* old = focused_.get();
    // The new focus is stored before the old field ends, so code run by EndEdit already sees it
    // through focused().
    focused_ = Ref<InputField>(f);
    if (old && old != f) old->EndEdit();
}

PointerEventData PointerEventSystem::MakeData(Vec2 pos, Graphic* hit) {
    PointerEventData e;
    e.position = pos;
    e.pressPosition = pressPos_;
    e.delta = pos - lastPos_;
    e.pointerPress = press_;
    if (hit) {
        e.hitGraphic = Ref<Graphic>(hit);
        e.hitNode = Ref<Node>(&hit->node());
    }
    return e;
}

void PointerEventSystem::Press(Vec2 pos) {
    pressing_ = true;
    // Setting lastPos_ too gives the press event a zero delta.
    pressPos_ = lastPos_ = pos;
    // Cleared before the ray cast, so a press on empty space holds no node from an earlier press.
    press_.Reset();
    drag_.Reset();
    Graphic* hit = RaycastTop(pos);
    if (InputField* f = focused_.get())
        if (!hit || !hit->node().IsChildOf(&f->node())) f->EndEdit();
    if (!hit) return;
    Node* hitNode = &hit->node();
    Node* down = FindHandler<IPointerDownHandler>(hitNode);
    Node* target = down ? down : FindHandler<IPointerClickHandler>(hitNode);
    // Stored before MakeData, which copies it into the event, and before the handlers run, so
    // pressedNode() already answers inside them.
    press_ = Ref<Node>(target);
    drag_ = Ref<Node>(FindHandler<IDragHandler>(hitNode));
    PointerEventData e = MakeData(pos, hit);
    if (down) Deliver<IPointerDownHandler>(*down, "OnPointerDown", [&](IPointerDownHandler* h) { h->OnPointerDown(e); });
}

void PointerEventSystem::Drag(Vec2 pos) {
    if (pos == lastPos_) return;
    Node* d = drag_.get();
    if (d && d->activeInHierarchy()) {
        // No ray cast is made while dragging, so hitGraphic and hitNode stay empty in OnDrag.
        PointerEventData e = MakeData(pos, nullptr);
        Deliver<IDragHandler>(*d, "OnDrag", [&](IDragHandler* h) { h->OnDrag(e); });
    }
    lastPos_ = pos;
}

void PointerEventSystem::Release(Vec2 pos) {
    // Delivers the last movement before the release. If the pointer was last at (100, 50) and is
    // released at (110, 50), OnDrag gets a delta of (10, 0) and OnPointerUp gets (0, 0).
    if (pressing_) Drag(pos);
    Node* pressed = press_.get();
    Graphic* hit = pressed ? RaycastTop(pos) : nullptr;
    PointerEventData e = MakeData(pos, hit);
    if (pressed && pressed->activeInHierarchy())
        Deliver<IPointerUpHandler>(*pressed, "OnPointerUp", [&](IPointerUpHandler* h) { h->OnPointerUp(e); });
    // Press and release over the same handler make a click.
    pressed = press_.get();
    // A node that took the press only through a down handler gets no click, because the search
    // looks for click handlers alone.
    if (pressed && hit && pressed->activeInHierarchy() && FindHandler<IPointerClickHandler>(&hit->node()) == pressed)
        Deliver<IPointerClickHandler>(*pressed, "OnPointerClick", [&](IPointerClickHandler* h) { h->OnPointerClick(e); });
    press_.Reset();
    drag_.Reset();
    pressing_ = false;
}

void PointerEventSystem::OnNodeMoved(Node& n, Node* oldParent) {
    // Both the chain that was left and the one that was joined are marked. The rectangle's stored
    // canvas is marked as well, since it still lists the node.
    if (oldParent) Canvas::MarkStructureDirtyAbove(*oldParent);
    if (Node* p = n.parent()) Canvas::MarkStructureDirtyAbove(*p);
    if (auto* rt = n.GetScript<RectTransform>(); rt && rt->canvas_) rt->canvas_->MarkStructureDirty();
}

void PointerEventSystem::RunPhase(Phase p) {
    if (p != Phase::UiEvents) return;
    // Layout is settled once per frame before routing, so code reading UI positions in its
    // update sees them laid out; it costs nothing when nothing was marked.
    ResolveLoose();
    for (Canvas* c : canvases_) c->ValidateLayout();
    const bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
    // Press sets pressing_, so a press and release within one frame both get delivered, each at
    // its own recorded position.
    if (down) Press(Input::pressPosition());
    else if (pressing_ && Input::GetMouseButton(0)) Drag(Input::mousePosition());
    if (up && pressing_) Release(Input::releasePosition());
}

}  // namespace engine
