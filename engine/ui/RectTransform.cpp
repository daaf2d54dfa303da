/*
 * Computes UI rectangles from anchors, pivot, anchored position and size, and answers questions
 * about their corners, bounds and hits. Setters and pose changes queue the rectangle on its
 * canvas; getters call EnsureValid, which has the canvas bring the rectangle up to date, or uses
 * the node's world frame when there is none. Refresh works from the parent's finished result, so
 * parents must be computed before children. Finish stores the outcome under a new stamp, by which
 * children notice that their parent changed.
 */
#include "engine/ui/RectTransform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEventSystem.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(RectTransform)

namespace {
uint64_t g_stamp = 0;
}
ENGINE_ON_RESET({ g_stamp = 0; });
// Counts before returning, so the first stamp is 1 and 0 is left to mean "no parent" in Refresh.
uint64_t RectTransform::NextStamp() { return ++g_stamp; }

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin_);
    t.Field("anchorMax", &RectTransform::anchorMax_);
    t.Field("pivot", &RectTransform::pivot_);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition_);
    t.Field("sizeDelta", &RectTransform::sizeDelta_);
}

void RectTransform::StretchToParent() {
    // With anchors spanning the whole parent and no size delta, the size comes out equal to the
    // parent's.
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    pivot_ = {0.5f, 0.5f};
    anchoredPosition_ = {0, 0};
    sizeDelta_ = {0, 0};
    MarkLayoutDirty();
}

void RectTransform::SetAnchorMin(Vec2 v) {
    if (anchorMin_ == v) return;
    anchorMin_ = v;
    MarkLayoutDirty();
}
void RectTransform::SetAnchorMax(Vec2 v) {
    if (anchorMax_ == v) return;
    anchorMax_ = v;
    MarkLayoutDirty();
}
void RectTransform::SetPivot(Vec2 v) {
    if (pivot_ == v) return;
    pivot_ = v;
    MarkLayoutDirty();
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
    if (anchoredPosition_ == v) return;
    anchoredPosition_ = v;
    MarkLayoutDirty();
}
void RectTransform::SetSizeDelta(Vec2 v) {
    if (sizeDelta_ == v) return;
    sizeDelta_ = v;
    MarkLayoutDirty();
}

void RectTransform::MarkLayoutDirty() {
    // Without a canvas (or while its structure is dirty) the next layout takes everything in.
    // The canvas's own rectangle is checked on every layout.
    if (queued_ || !canvas_ || canvas_->structureDirty_ || &node() == &canvas_->node()) return;
    // The flag keeps this rectangle from entering the dirty list twice when several fields change
    // before the next layout.
    queued_ = true;
    canvas_->dirty_.push_back(this);
}

void RectTransform::OnLocalPoseSet() {
    // writing_ is set while Refresh stores the position itself; without this test each layout
    // would queue another one.
    if (!writing_) MarkLayoutDirty();
}

namespace {
Canvas* FindCanvas(const Node& n) {
    // The nearest enabled canvas wins, and one on the node itself counts.
    for (const Node* a = &n; a; a = a->parent())
        if (auto* c = a->GetScript<Canvas>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}
}  // namespace

void RectTransform::OnEnable() {
    // A listener that is already installed is left in place; OnDisable likewise removes only this
    // one.
    if (!node().transform.poseListener()) node().transform.SetPoseListener(this);
    if (Canvas* c = FindCanvas(node())) {
        c->MarkStructureDirty();
    } else if (auto* sys = PointerEventSystem::Current()) {
        sys->AddLoose(*this);
    }
}

void RectTransform::OnDisable() {
    if (node().transform.poseListener() == this) node().transform.SetPoseListener(nullptr);
    // The canvas drops its reference before canvas_ is cleared, since the pointer is the way to
    // reach it.
    if (canvas_) canvas_->ForgetRect(*this);
    canvas_ = nullptr;
    layoutParent_ = nullptr;
    if (loose_)
        if (auto* sys = PointerEventSystem::Current()) sys->RemoveLoose(*this);
}

RectTransform* RectTransform::parentRect() const {
    // Looks at the direct parent only: a plain node in between gives null even when a rectangle
    // lies further up.
    Node* p = node().parent();
    return p ? p->GetScript<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() {
    EnsureValid();
    return canvas_;
}

void RectTransform::EnsureValid() {
    // A disabled rectangle is measured from its node's world frame, even under a canvas.
    if (!isActiveAndEnabled()) {
        ComputeLoose();
        return;
    }
    // Not taken in by a canvas yet (just enabled or moved): the canvas's rebuild takes it in.
    if (!canvas_)
        if (Canvas* c = FindCanvas(node())) c->ValidateLayout();
    // canvas_ is tested after each validation, because the canvas's work may change it; if none
    // remains, the loose result is used.
    if (canvas_) {
        canvas_->ValidateChain(*this);
        if (canvas_) return;
    }
    ComputeLoose();
}

bool RectTransform::PlacementHolds() const {
    // True while the node still sits under the recorded parent at the recorded child index. A node
    // without a parent gives false.
    const Node* p = node().parent();
    return p == placementParent_ && p && p->GetChild(placementIndex_) == &node();
}

void RectTransform::Finish(const Mat4& toCanvas, float scale) {
    localToCanvas_ = toCanvas;
    const float x0 = rect_.x, y0 = rect_.y, x1 = rect_.x + rect_.width, y1 = rect_.y + rect_.height;
    const Vec2 local[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    // Only the x and y parts of the matrix are used, so depth and tilt out of the plane flatten
    // into the 2D result.
    const float a = toCanvas[0][0], b = toCanvas[0][1], c = toCanvas[1][0], d = toCanvas[1][1];
    const float tx = toCanvas[3][0], ty = toCanvas[3][1];
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (int i = 0; i < 4; ++i) {
        Vec2 p{a * local[i].x + c * local[i].y + tx, b * local[i].x + d * local[i].y + ty};
        canvasCorners_[static_cast<size_t>(i)] = p;
        screenCorners_[static_cast<size_t>(i)] = p * scale;
        // The bounds are the upright box around all four corners, so a rotated rectangle's bounds
        // are larger than the rectangle.
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    canvasBounds_ = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    screenBounds_ = {lo.x * scale, lo.y * scale, (hi.x - lo.x) * scale, (hi.y - lo.y) * scale};
    affine_[0] = a * scale;
    affine_[1] = b * scale;
    affine_[2] = c * scale;
    affine_[3] = d * scale;
    affine_[4] = tx * scale;
    affine_[5] = ty * scale;
    // A determinant near zero means the axes have collapsed, as with a zero scale. hasArea_ then
    // turns false, which keeps the inverse mappings from dividing by it.
    const float det = affine_[0] * affine_[3] - affine_[1] * affine_[2];
    hasArea_ = rect_.width > 0 && rect_.height > 0 && std::abs(det) > 1e-12f;
    // Taken on every recomputation, even if the numbers came out the same, so children refresh
    // too.
    stamp_ = NextStamp();
}

bool RectTransform::Refresh() {
    const RectTransform* parent = layoutParent_;
    const uint64_t parentStamp = parent ? parent->stamp_ : 0;
    Transform& tf = node().transform;
    // Skips the work only if the node's pose, the parent's result and the own fields are all as
    // last seen.
    if (computed_ && seenVersion_ == tf.version() && seenParentStamp_ == parentStamp && seen_ == fields()) return false;

    const Rect pr = parent ? parent->rect_ : Rect{};
    const Vec2 psize{pr.width, pr.height}, pmin{pr.x, pr.y};
    const Vec2 span = anchorMax_ - anchorMin_;
    // For a parent 800 wide with its left edge at -400, anchors 0.25 to 0.75, sizeDelta 20 and
    // pivot 0.5, the width is 800 * 0.5 + 20 = 420 and the reference point is -400 + 800 * 0.5 =
    // 0.
    const Vec2 size = psize * span + sizeDelta_;
    const Vec2 ref = pmin + psize * (anchorMin_ + span * pivot_);

    Vec3 lp = tf.localPosition();
    const Vec2 lp2{lp.x, lp.y};
    if (!computed_) {
        // First layout: an explicit position (a template instantiated at a point) wins.
        if (lp2 != Vec2(0, 0)) anchoredPosition_ = lp2 - ref;
    } else if (seenVersion_ != tf.version() && anchoredPosition_ == seen_.anchoredPosition) {
        // Code moved the node itself: keep the move, express it as an anchored position.
        const Vec2 driven = seenRef_ + seen_.anchoredPosition;
        if (lp2 != driven) anchoredPosition_ = lp2 - ref;
    }
    const Vec2 want = ref + anchoredPosition_;
    if (want != lp2) {
        writing_ = true;  // the layout's own write is no news to the layout
        tf.SetLocalPosition({want.x, want.y, lp.z});
        writing_ = false;
    }
    seenRef_ = ref;

    // The pivot is the local origin: a size of 100 by 40 with pivot (0.5, 0) covers x from -50 to
    // 50 and y from 0 to 40.
    rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    const Mat4 local = glm::translate(Mat4(1.0f), Vec3(want, tf.localPosition().z)) * glm::mat4_cast(tf.localRotation()) *
                       glm::scale(Mat4(1.0f), tf.localScale());
    const Mat4 parentToCanvas = parent ? parent->localToCanvas_ : Mat4(1.0f);
    Finish(parentToCanvas * local, canvas_ ? canvas_->frameScale_ : 1.0f);

    computed_ = true;
    seen_ = fields();
    // Read after the layout's own write, so that write is not taken for a move by code next time.
    seenVersion_ = tf.version();
    seenParentStamp_ = parentStamp;
    return true;
}

void RectTransform::ComputeAsCanvasRoot(Vec2 canvasSize, float scale, uint64_t frameStamp) {
    // The canvas's own rectangle is the screen in canvas units whatever its node's pose (the
    // canvas drives that pose, in camera mode every frame the camera moves).
    if (computed_ && seenParentStamp_ == frameStamp && seen_ == fields()) return;
    // The fields are overwritten on every recomputation, so values set on a canvas's own rectangle
    // do not last. A 1920 by 1080 canvas gets a rectangle from (-960, -540), and the shift by
    // (960, 540) puts its bottom-left corner at (0, 0).
    anchorMin_ = anchorMax_ = {0, 0};
    pivot_ = {0.5f, 0.5f};
    anchoredPosition_ = {0, 0};
    sizeDelta_ = canvasSize;
    rect_ = {-0.5f * canvasSize.x, -0.5f * canvasSize.y, canvasSize.x, canvasSize.y};
    Finish(glm::translate(Mat4(1.0f), Vec3(0.5f * canvasSize.x, 0.5f * canvasSize.y, 0)), scale);
    computed_ = true;
    seen_ = fields();
    seenVersion_ = node().transform.version();
    // A root has no parent rectangle, so this slot holds the canvas's frame stamp instead.
    seenParentStamp_ = frameStamp;
}

void RectTransform::ComputeLoose() {
    // Outside any canvas the node's world frame is taken as screen pixels.
    const Vec2 size = sizeDelta_;
    rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    Finish(node().transform.localToWorld(), 1.0f);
    // Keeps the result from counting as a layout: when a canvas takes the rectangle in, Refresh
    // runs in full and treats it as the first time.
    computed_ = false;
}

Rect RectTransform::rect() {
    EnsureValid();
    return rect_;
}
Vec2 RectTransform::size() {
    EnsureValid();
    return {rect_.width, rect_.height};
}
std::array<Vec2, 4> RectTransform::canvasCorners() {
    EnsureValid();
    return canvasCorners_;
}
std::array<Vec2, 4> RectTransform::screenCorners() {
    EnsureValid();
    return screenCorners_;
}
std::array<Vec3, 4> RectTransform::worldCorners() {
    EnsureValid();
    const float x0 = rect_.x, y0 = rect_.y, x1 = rect_.x + rect_.width, y1 = rect_.y + rect_.height;
    const Vec3 local[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
    std::array<Vec3, 4> out;
    // World corners go through the node's own transform on each call, in the order bottom-left,
    // top-left, top-right, bottom-right; they are not stored.
    for (size_t i = 0; i < 4; ++i) out[i] = node().transform.TransformPoint(local[i]);
    return out;
}
Rect RectTransform::canvasRect() {
    EnsureValid();
    return canvasBounds_;
}
Rect RectTransform::screenRect() {
    EnsureValid();
    return screenBounds_;
}
const Mat4& RectTransform::localToCanvas() {
    EnsureValid();
    return localToCanvas_;
}
bool RectTransform::hasArea() {
    EnsureValid();
    return hasArea_;
}

bool RectTransform::ScreenToLocal(Vec2 screen, Vec2& local) {
    EnsureValid();
    if (!hasArea_) return false;
    const float* m = affine_;
    // Inverts the stored affine map. With scale 2 and offset (100, 50), the screen point (120, 70)
    // becomes (10, 10). Points outside the rectangle convert too; without area, local is left
    // untouched.
    const float det = m[0] * m[3] - m[1] * m[2];
    const float px = screen.x - m[4], py = screen.y - m[5];
    local = {(m[3] * px - m[2] * py) / det, (-m[1] * px + m[0] * py) / det};
    return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) {
    // Validates first, then shares the test that ray casts run directly on stored values.
    EnsureValid();
    return HitsComputed(screen);
}

bool RectTransform::HitsComputed(Vec2 screen) const {
    if (!hasArea_) return false;
    const float* m = affine_;
    const float det = m[0] * m[3] - m[1] * m[2];
    const float px = screen.x - m[4], py = screen.y - m[5];
    const float x = (m[3] * px - m[2] * py) / det, y = (-m[1] * px + m[0] * py) / det;
    // Points exactly on an edge count as inside. The test is made in local space, so it follows
    // the rotated shape and not its bounds.
    return x >= rect_.x && x <= rect_.x + rect_.width && y >= rect_.y && y <= rect_.y + rect_.height;
}

}  // namespace engine
