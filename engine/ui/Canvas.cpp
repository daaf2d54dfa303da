/*
 * Flattens the node tree below a canvas into lists of rectangles, graphics and mask scopes, all in
 * depth-first order, and keeps the rectangles laid out with little repeated work. A layout query
 * first refreshes the frame (screen, scale, canvas size), then rebuilds the lists if the structure
 * is dirty, then lays out either the whole order or just the marked subtrees. The lists hold raw
 * pointers, so a widget that goes away blanks its own slot and dirties the structure, which forces
 * a rebuild before the next layout reads the list. Rectangles and graphics carry links back to the
 * canvas and their list index, written by the tree walk and cleared when they leave.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/PointerEventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(Canvas)

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode).Range(0, 1);
    t.Field("worldCamera", &Canvas::worldCamera);
    t.Field("planeDistance", &Canvas::planeDistance);
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("scaleWithScreenSize", &Canvas::scaleWithScreenSize);
    t.Field("screenMatchMode", &Canvas::screenMatchMode).Range(0, 2);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.Field("constantScaleFactor", &Canvas::constantScaleFactor);
    t.Field("drawBehindScene", &Canvas::drawBehindScene);
}

// The fits are blended as logarithms so opposite ratios cancel: a screen twice the reference width
// and half its height gives lw = 1, lh = -1, and match 0.5 yields 2^0 = 1, where a linear blend
// would give 1.25.
float Canvas::ComputeScaleFactor(Vec2 screen, Vec2 reference, float match, ScreenMatchMode mode) {
    // Sizes of zero or less have no usable ratio or logarithm. Returning 1 also keeps the division
    // by the scale in UpdateFrame valid.
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    if (mode == ScreenMatchMode::Expand) return std::min(screen.x / reference.x, screen.y / reference.y);
    if (mode == ScreenMatchMode::Shrink) return std::max(screen.x / reference.x, screen.y / reference.y);
    const float lw = std::log2(screen.x / reference.x), lh = std::log2(screen.y / reference.y);
    const float t = math::Clamp01(match);
    return std::exp2(lw + (lh - lw) * t);
}

// RefreshRoot lays out the canvas through a rectangle on its own node, so one is added when the
// node has none.
void Canvas::OnCreate() {
    if (!GetScript<RectTransform>()) node().AddScript<RectTransform>();
}

void Canvas::OnEnable() {
    structureDirty_ = true;
    UpdateFrame();  // the node's pose (world units = pixels) holds from the start
    if (auto* sys = PointerEventSystem::Current()) sys->AddCanvas(*this);
    registered_ = true;
}

void Canvas::OnDisable() {
    if (registered_)
        if (auto* sys = PointerEventSystem::Current()) sys->RemoveCanvas(*this);
    registered_ = false;
    // Must come before structureDirty_ is set below, because ClearQueue leaves the queued flags
    // alone once the structure is dirty.
    ClearQueue();
    // Members fall back to lying under no canvas until one takes them again.
    auto* sys = PointerEventSystem::Current();
    // Null entries are slots blanked by ForgetRect since the last rebuild.
    for (RectTransform* rt : order_)
        if (rt) {
            rt->canvas_ = nullptr;
            rt->layoutParent_ = nullptr;
            rt->queued_ = false;
            if (sys && rt->isActiveAndEnabled()) sys->AddLoose(*rt);
        }
    for (Graphic* g : graphics_)
        if (g) {
            g->canvas_ = nullptr;
            g->drawIndex_ = -1;
        }
    order_.clear();
    graphics_.clear();
    masks_.clear();
    structureDirty_ = true;
}

// The slot is blanked rather than erased so the other rectangles keep their indices. The index may
// be stale after a rebuild or a clear, hence the check that the slot still holds this rectangle.
void Canvas::ForgetRect(RectTransform& rt) {
    rt.queued_ = false;
    if (rt.orderIndex_ < order_.size() && order_[rt.orderIndex_] == &rt) order_[rt.orderIndex_] = nullptr;
    structureDirty_ = true;
}

void Canvas::ForgetGraphic(Graphic& g) {
    // A drawIndex_ of -1 means the graphic is in no draw list, so the sign is tested before the
    // cast to an unsigned index.
    if (g.drawIndex_ >= 0 && static_cast<size_t>(g.drawIndex_) < graphics_.size() && graphics_[static_cast<size_t>(g.drawIndex_)] == &g)
        graphics_[static_cast<size_t>(g.drawIndex_)] = nullptr;
    structureDirty_ = true;
}

// parentRect is the nearest enabled rectangle above n, maskParent the enclosing entry in masks_ or
// -1. The parent node and childIndex are recorded on the rectangle as the placement it was built
// for.
void Canvas::Visit(Node& n, RectTransform* parentRect, int maskParent, int childIndex) {
    if (!n.activeInHierarchy()) return;
    // An enabled canvas further down owns its whole subtree. A disabled one does not stop the
    // walk, so its widgets belong to this canvas.
    if (&n != &node())
        if (auto* other = n.GetScript<Canvas>(); other && other->isActiveAndEnabled()) return;  // its own canvas
    RectTransform* rt = n.GetScript<RectTransform>();
    if (rt && !rt->isActiveAndEnabled()) rt = nullptr;
    if (rt) {
        rt->canvas_ = this;
        rt->layoutParent_ = parentRect;
        rt->placementParent_ = n.parent();
        rt->placementIndex_ = childIndex;
        rt->orderIndex_ = order_.size();
        rt->visit_ = buildStamp_;
        rt->queued_ = false;
        if (rt->loose_)
            if (auto* sys = PointerEventSystem::Current()) sys->RemoveLoose(*rt);
        order_.push_back(rt);
    }
    int inner = maskParent;
    if (rt) {
        Graphic* first = nullptr;
        // Graphics are collected only on nodes with an enabled rectangle, in script order. They
        // take maskParent, not the scope opened below, so a mask's own graphic is tested against
        // the enclosing mask.
        for (auto& s : n.scripts()) {
            auto* g = dynamic_cast<Graphic*>(s.get());
            if (!g || !g->isActiveAndEnabled()) continue;
            g->canvas_ = this;
            g->rect_ = rt;
            g->drawIndex_ = static_cast<int>(graphics_.size());
            g->maskIndex_ = maskParent;
            g->visit_ = buildStamp_;
            graphics_.push_back(g);
            if (!first) first = g;
        }
        // A mask without an enabled graphic has no shape and opens no scope; its children stay in
        // the enclosing one.
        if (auto* m = n.GetScript<Mask>(); m && m->isActiveAndEnabled() && first) {
            MaskScope scope;
            scope.mask = m;
            scope.graphic = first;
            scope.rect = rt;
            scope.parent = maskParent;
            scope.depth = maskParent >= 0 ? masks_[static_cast<size_t>(maskParent)].depth + 1 : 1;
            scope.firstGraphic = first->drawIndex_;
            inner = static_cast<int>(masks_.size());
            masks_.push_back(scope);
        }
    }
    // A node without an enabled rectangle is transparent to layout: its children are placed
    // against the rectangle above it.
    RectTransform* below = rt ? rt : parentRect;
    for (int i = 0; i < n.childCount(); ++i) Visit(*n.GetChild(i), below, inner, i);
    // The subtree is now the range [orderIndex_, orderEnd_): a rectangle at 3 with two rectangles
    // below it ends at 6. LayOut relies on this to handle a subtree as one slice.
    if (rt) rt->orderEnd_ = order_.size();
    // Written through the index, since nested masks may have grown masks_ and moved its elements.
    if (inner != maskParent) masks_[static_cast<size_t>(inner)].endGraphic = static_cast<int>(graphics_.size());
}

void Canvas::Rebuild() {
    ++rebuilds_;
    // The walk puts this fresh stamp on everything it reaches, so an old entry with another stamp
    // was not found again.
    buildStamp_ = RectTransform::NextStamp();
    std::vector<RectTransform*> oldOrder;
    oldOrder.swap(order_);
    std::vector<Graphic*> oldGraphics;
    oldGraphics.swap(graphics_);
    masks_.clear();
    dirty_.clear();  // the whole canvas is laid out after a rebuild; entries may be gone
    structureDirty_ = false;
    if (node().activeInHierarchy()) Visit(node(), nullptr, -1, node().parent() ? node().siblingIndex() : 0);
    // Whatever left this canvas without being disabled (moved elsewhere) looks for its new canvas.
    auto* sys = PointerEventSystem::Current();
    // The canvas_ test spares rectangles that another canvas has already claimed; their links are
    // no longer ours to clear.
    for (RectTransform* rt : oldOrder)
        if (rt && rt->visit_ != buildStamp_ && rt->canvas_ == this) {
            rt->canvas_ = nullptr;
            rt->layoutParent_ = nullptr;
            rt->queued_ = false;
            if (sys && rt->isActiveAndEnabled()) sys->AddLoose(*rt);
        }
    for (Graphic* g : oldGraphics)
        if (g && g->visit_ != buildStamp_ && g->canvas_ == this) {
            g->canvas_ = nullptr;
            g->drawIndex_ = -1;
        }
}

void Canvas::DriveNodeTransform(Vec2 screen, float scale, Vec2 size) {
    Transform& tf = node().transform;
    Vec3 pos{screen.x * 0.5f, screen.y * 0.5f, 0};
    Quat rot = math::Identity();
    Vec3 scl{scale, scale, scale};
    // Camera mode without a live camera keeps the overlay pose set above. Otherwise the scale is
    // view height over canvas height: a view 19.2 world units high and a canvas 1920 units high
    // give 0.01.
    if (renderMode == RenderMode::ScreenSpaceCamera)
        if (CanvasCamera* cam = worldCamera.get()) {
            Transform& ct = cam->transform();
            const float d = planeDistance;
            const float worldHeight = cam->ViewHeightAt(d);
            const float s = size.y > 0 ? worldHeight / size.y : 1;
            pos = ct.position() + ct.forward() * d;
            rot = ct.rotation();
            scl = {s, s, s};
        }
    // Each part is written only when it differs, as this runs on every query. The rotation test
    // takes the absolute dot product because q and -q are the same rotation.
    if (tf.localPosition() != pos) tf.SetLocalPosition(pos);
    // Compared with a tolerance: the transform stores rotations normalised.
    if (std::abs(glm::dot(tf.localRotation(), rot)) < 1 - 1e-6f) tf.SetLocalRotation(rot);
    if (tf.localScale() != scl) tf.SetLocalScale(scl);
}

void Canvas::UpdateFrame() {
    // Stands in for the screen size when no engine is running.
    Vec2 screen{1080, 1920};
    if (Engine::HasCurrent())
        screen = {static_cast<float>(Engine::Current().screenWidth()), static_cast<float>(Engine::Current().screenHeight())};
    if (screen != frameScreen_ || referenceResolution != frameReference_ || matchWidthOrHeight != frameMatch_ ||
        scaleWithScreenSize != frameScaleMode_ || constantScaleFactor != frameConstant_) {
        frameScreen_ = screen;
        frameReference_ = referenceResolution;
        frameMatch_ = matchWidthOrHeight;
        frameScaleMode_ = scaleWithScreenSize;
        frameConstant_ = constantScaleFactor;
        frameScale_ = scaleWithScreenSize ? ComputeScaleFactor(screen, referenceResolution, matchWidthOrHeight, screenMatchMode)
                                          : (constantScaleFactor > 0 ? constantScaleFactor : 1);
        // Canvas units are pixels divided by the scale: a 540 x 1200 screen at scale 0.5 gives a
        // 1080 x 2400 canvas. The new stamp then tells the root rectangle that its frame is a new
        // one.
        frameSize_ = screen / frameScale_;
        frameStamp_ = RectTransform::NextStamp();
    }
    // Runs even when the frame values are unchanged, because the camera may have moved.
    DriveNodeTransform(frameScreen_, frameScale_, frameSize_);
}

// Needs a non-empty order_ without blanked slots, so callers deal with a dirty structure first. A
// change is detected by comparing the rectangle's stamp before and after.
bool Canvas::RefreshRoot() {
    RectTransform* root = order_[0];
    if (&root->node() != &node()) return false;
    const uint64_t before = root->stamp_;
    root->ComputeAsCanvasRoot(frameSize_, frameScale_, frameStamp_);
    if (root->stamp_ == before) return false;
    ++recomputes_;
    return true;
}

bool Canvas::LayOut(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        RectTransform* rt = order_[i];
        // The canvas's own rectangle follows the screen and is handled by RefreshRoot.
        if (&rt->node() == &node()) continue;
        ++visits_;
        if (!rt->PlacementHolds()) return false;
        if (rt->Refresh()) ++recomputes_;
    }
    return true;
}

void Canvas::ClearQueue() {
    // With the structure dirty an entry may be gone (a rectangle forgot itself on the way out).
    if (!structureDirty_)
        for (RectTransform* rt : dirty_) rt->queued_ = false;
    dirty_.clear();
}

void Canvas::ValidateLayout() {
    if (!isActiveAndEnabled()) return;
    UpdateFrame();
    // The first pass may find a rectangle moved in the hierarchy; the second then rebuilds and
    // lays out everything. If that fails too, the structure stays dirty for the next call.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool all = false;
        if (structureDirty_) {
            Rebuild();
            all = true;
        }
        if (order_.empty()) return;
        // RefreshRoot stands first so that it runs even when layoutAll_ is already set.
        if (RefreshRoot() || layoutAll_) all = true;
        bool held = true;
        if (all) {
            held = LayOut(0, order_.size());
        } else if (!dirty_.empty()) {
            // Parents before children: a subtree is laid out once, from its top-most marked rectangle.
            std::sort(dirty_.begin(), dirty_.end(), [](const RectTransform* a, const RectTransform* b) { return a->orderIndex_ < b->orderIndex_; });
            // End of the last range laid out. With marked ranges [2,6), [4,5) and [8,9), the
            // second starts below 6 and is skipped, the third is laid out.
            size_t covered = 0;
            for (size_t k = 0; k < dirty_.size() && held; ++k) {
                RectTransform* rt = dirty_[k];
                if (rt->orderIndex_ < covered) continue;
                held = LayOut(rt->orderIndex_, rt->orderEnd_);
                covered = rt->orderEnd_;
            }
        }
        if (held) {
            ClearQueue();
            layoutAll_ = false;
            return;
        }
        structureDirty_ = true;  // the rebuild clears the queue
    }
}

// Brings one rectangle up to date without laying out the whole queue, so reading a single widget
// costs about its depth. A dirty structure falls back to the full layout, since the parent links
// may be stale.
void Canvas::ValidateChain(RectTransform& rt) {
    if (!isActiveAndEnabled()) return;
    UpdateFrame();
    if (structureDirty_ || order_.empty()) {
        ValidateLayout();
        return;
    }
    if (RefreshRoot()) layoutAll_ = true;  // a new screen: the rest follows with the next layout
    if (dirty_.empty() && !layoutAll_) return;  // nothing marked: every rectangle holds
    // Ancestors first; a moved one means the structure changed.
    RectTransform* chain[64];
    int n = 0;
    // Collected from the rectangle upwards, then walked backwards so each parent is refreshed
    // before its child.
    for (RectTransform* r = &rt; r && n < 64; r = r->layoutParent_) chain[n++] = r;
    for (int i = n - 1; i >= 0; --i) {
        RectTransform* r = chain[i];
        if (&r->node() == &node()) continue;
        ++visits_;
        if (!r->PlacementHolds()) {
            structureDirty_ = true;
            ValidateLayout();
            return;
        }
        if (r->Refresh()) {
            ++recomputes_;
            // What lies below it and off this chain is laid out with the rest of the queue.
            if (!r->queued_) {
                // The flag keeps a rectangle from entering dirty_ twice.
                r->queued_ = true;
                dirty_.push_back(r);
            }
        }
    }
}

// The scale depends on the frame alone, so no layout is run.
float Canvas::scaleFactor() {
    UpdateFrame();
    return frameScale_;
}

Vec2 Canvas::canvasSize() {
    UpdateFrame();
    return frameSize_;
}

RectTransform* Canvas::rectTransform() { return GetScript<RectTransform>(); }

const std::vector<Graphic*>& Canvas::graphics() {
    ValidateLayout();
    return graphics_;
}

const std::vector<Canvas::MaskScope>& Canvas::masks() {
    ValidateLayout();
    return masks_;
}

// Canvas space starts at the bottom-left corner while the node sits at the centre, so points shift
// by half the size first: on a 1080 x 1920 canvas, (540, 960) lands on the node's origin.
Mat4 Canvas::canvasToWorld() {
    ValidateLayout();
    const Vec2 size = frameSize_;
    return node().transform.localToWorld() * glm::translate(Mat4(1.0f), Vec3(-0.5f * size.x, -0.5f * size.y, 0));
}

// Skips disabled canvases on the way up, matching Visit, which walks through them. Without an
// enabled canvas above, nothing is marked.
void Canvas::MarkStructureDirtyAbove(const Node& n) {
    for (const Node* a = &n; a; a = a->parent())
        if (auto* c = a->GetScript<Canvas>(); c && c->isActiveAndEnabled()) {
            c->MarkStructureDirty();
            return;
        }
}

}  // namespace engine
