#pragma once
// The rectangle of a UI node inside its parent's rectangle.
//
// Layout, with the parent's rectangle P (size Ps, lower-left corner Pmin in the parent's frame):
//   size             = Ps * (anchorMax - anchorMin) + sizeDelta
//   anchor reference = Pmin + Ps * (anchorMin + (anchorMax - anchorMin) * pivot)
//   pivot position   = anchor reference + anchoredPosition   (written to node.transform.localPosition x, y)
//   rect()           = (-pivot * size, size), in the node's own frame (origin at the pivot)
// The node's local rotation and scale (node.transform) turn and scale the rectangle about its
// pivot and apply to everything below it; a zero scale collapses it (never hit).
//
// anchoredPosition and node.transform.localPosition describe the same placement: the layout
// writes the local position from anchoredPosition, and when code moves the node itself
// (transform.SetLocalPosition / SetPosition, e.g. to a screen point on an overlay canvas, whose
// world units are pixels) anchoredPosition is derived back from it. On the first layout a
// non-zero local position wins (a template instantiated at a position), otherwise anchoredPosition.
//
// Spaces: "canvas" = canvas units with the origin at the canvas's lower-left corner;
// "screen" = pixels, origin bottom-left; screen = canvas * canvas.scaleFactor().
// Corner arrays are ordered bottom-left, top-left, top-right, bottom-right.
// Layout is pushed: setting a field or the node's own pose marks the rectangle, and the canvas
// lays out only marked rectangles and what lies below them; a change of the hierarchy or the
// screen lays out the canvas again. Every getter brings its own chain up to date first.
#include <array>
#include <cstdint>

#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Script.h"
#include "engine/core/Transform.h"

namespace engine {

class Canvas;

class RectTransform : public Script, public PoseListener {
    ENGINE_SCRIPT(RectTransform)
public:
    Vec2 anchorMin() const { return anchorMin_; }  // fractions of the parent's rectangle; default (0.5, 0.5)
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }                        // fraction of this rectangle; default (0.5, 0.5)
    Vec2 anchoredPosition() const { return anchoredPosition_; }  // parent canvas units; default (0, 0)
    Vec2 sizeDelta() const { return sizeDelta_; }                // size beyond the anchors' span, canvas units; default (100, 100)
    // Setting a value marks this rectangle for layout (and so everything below it).
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);
    // For whatever wrote the fields behind the setters' backs (the inspector, through the type's fields).
    void MarkLayoutDirty();
    void OnFieldsEdited() override { MarkLayoutDirty(); }

    // Stretches to the parent's rectangle (anchors 0..1, no size delta, centred).
    void StretchToParent();

    Rect rect();  // own frame, origin at the pivot
    Vec2 size();  // rect() width and height
    std::array<Vec2, 4> canvasCorners();
    std::array<Vec2, 4> screenCorners();
    std::array<Vec3, 4> worldCorners();  // through node.transform (pixels on an overlay canvas)
    Rect canvasRect();                   // bounds of canvasCorners()
    Rect screenRect();                   // bounds of screenCorners()
    const Mat4& localToCanvas();         // own frame -> canvas space
    // Whether the rectangle covers any area on screen (false when it or an ancestor has zero scale or size).
    bool hasArea();
    bool ContainsScreenPoint(Vec2 screen);
    // Screen point -> own frame (origin at the pivot); false when the rectangle has no area.
    bool ScreenToLocal(Vec2 screen, Vec2& local);

    // The canvas this rectangle is laid out in; null when it lies under none.
    Canvas* canvas();
    // The rectangle transform of the parent node, when it has one.
    RectTransform* parentRect() const;
    // Changes each time the cached results are recomputed.
    uint64_t layoutStamp() const { return stamp_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnLocalPoseSet() override;

    static void Describe(TypeBuilder<RectTransform>& t);

private:
    friend class Canvas;
    friend class PointerEventSystem;
    struct Fields {
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        bool operator==(const Fields&) const = default;
    };
    Fields fields() const { return {anchorMin_, anchorMax_, pivot_, anchoredPosition_, sizeDelta_}; }
    void EnsureValid();
    // Brings this rectangle up to date against its (already valid) layout parent; true when recomputed.
    bool Refresh();
    void ComputeAsCanvasRoot(Vec2 canvasSize, float scale, uint64_t frameStamp);
    void ComputeLoose();  // no canvas: the node's world frame taken as screen pixels
    void Finish(const Mat4& toCanvas, float scale);
    bool PlacementHolds() const;
    bool HitsComputed(Vec2 screen) const;  // no validation: the caller validated the canvas
    static uint64_t NextStamp();

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0};
    Vec2 sizeDelta_{100, 100};

    // Layout links, set by the owning canvas's rebuild; valid while its structure is clean.
    Canvas* canvas_ = nullptr;
    RectTransform* layoutParent_ = nullptr;
    const Node* placementParent_ = nullptr;
    int placementIndex_ = -1;
    size_t orderIndex_ = 0;
    size_t orderEnd_ = 0;   // one past the last rectangle below this one in the canvas's order
    bool queued_ = false;   // on the canvas's list of rectangles to lay out
    bool writing_ = false;  // the layout is writing the node's position
    uint64_t visit_ = 0;
    bool loose_ = false;  // listed by the event system as lying under no canvas
    const Node* looseParent_ = nullptr;
    uint64_t looseEpoch_ = 0;

    // Change detection.
    bool computed_ = false;
    Fields seen_{};
    uint64_t seenVersion_ = 0;
    uint64_t seenParentStamp_ = 0;
    uint64_t stamp_ = 0;
    Vec2 seenRef_{0, 0};  // anchor reference of the last layout

    // Results.
    Rect rect_{};
    Mat4 localToCanvas_{1.0f};
    std::array<Vec2, 4> canvasCorners_{};
    std::array<Vec2, 4> screenCorners_{};
    Rect canvasBounds_{}, screenBounds_{};
    float affine_[6] = {1, 0, 0, 1, 0, 0};  // screen = (a x + c y + tx, b x + d y + ty)
    bool hasArea_ = false;
};

}  // namespace engine
