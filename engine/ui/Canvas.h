#pragma once
// The root of a UI tree. Everything below it with a RectTransform is laid out in canvas units
// and drawn in hierarchy order (depth first: a parent before its children, earlier siblings
// first), so the last drawn is the top-most and gets pointer hits first.
//
// Scale: canvas units * scaleFactor() = screen pixels. With scaleWithScreenSize the factor fits
// the reference resolution to the screen, blending the width and height fits geometrically:
//   scaleFactor = 2 ^ lerp(log2(screenW / refW), log2(screenH / refH), matchWidthOrHeight)
// so 0 keeps the reference width across the screen, 1 keeps the reference height. That is
// screenMatchMode MatchWidthOrHeight; Expand takes the smaller of the two fits, so the whole
// reference rectangle stays on any screen shape (the canvas grows along the longer side), and
// Shrink the larger (the canvas never exceeds the reference; part of it may leave the screen).
// Without scaleWithScreenSize, constantScaleFactor is used. The canvas's own rectangle is the screen in canvas units.
//
// The canvas drives its node's transform (keep the canvas node a root): overlay mode puts it at
// the screen centre with scale (f, f, f), so the UI's world units are pixels; camera mode places
// it in front of worldCamera at planeDistance, turned like the camera and scaled to fill its
// view. Screen rectangles are the same in both modes.
//
// For the renderer: graphics() lists the drawable widgets in draw order; each Graphic knows its
// drawOrder() and maskIndex() into masks(); each MaskScope covers graphics [firstGraphic, endGraphic).
#include <cstdint>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Script.h"
#include "engine/ui/CanvasCamera.h"

namespace engine {

class Graphic;
class Mask;
class RectTransform;

class Canvas : public Script {
    ENGINE_SCRIPT(Canvas)
public:
    enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<CanvasCamera> worldCamera;  // camera mode: the camera that draws the canvas
    float planeDistance = 100;      // camera mode: world units in front of the camera
    int sortingOrder = 0;           // higher draws later (on top) and is hit first
    Vec2 referenceResolution{1080, 1920};
    bool scaleWithScreenSize = true;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;   // MatchWidthOrHeight: 0 = fit width, 1 = fit height
    float constantScaleFactor = 1;  // used when scaleWithScreenSize is off
    // Drawn into its camera's picture right after the clear, before the 3D scene (a level's
    // backdrop): camera mode draws it in worldCamera, overlay mode in the main camera.
    bool drawBehindScene = false;

    static float ComputeScaleFactor(Vec2 screen, Vec2 reference, float matchWidthOrHeight,
                                    ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight);

    // Current values (layout brought up to date first).
    float scaleFactor();
    Vec2 canvasSize();  // canvas units
    RectTransform* rectTransform();

    struct MaskScope {
        Mask* mask = nullptr;
        Graphic* graphic = nullptr;  // the mask's own graphic (the stencil shape)
        RectTransform* rect = nullptr;
        int parent = -1;       // enclosing mask scope, -1 for none
        int depth = 1;         // 1 for an outermost mask
        int firstGraphic = 0;  // the mask's own graphic's draw index
        int endGraphic = 0;    // one past the last graphic inside the mask
    };
    // Draw list and masks, valid until the hierarchy or a widget's enabled state changes.
    const std::vector<Graphic*>& graphics();
    const std::vector<MaskScope>& masks();
    // Canvas space -> world space (what a camera-mode renderer multiplies by).
    Mat4 canvasToWorld();

    // Brings the draw list and every rectangle up to date: lays out the marked rectangles and
    // what lies below them, nothing when nothing was marked.
    void ValidateLayout();
    void MarkStructureDirty() { structureDirty_ = true; }
    // Marks the nearest active canvas at or above `n` for a rebuild (a mask or group came or went).
    static void MarkStructureDirtyAbove(const Node& n);
    bool structureDirty() const { return structureDirty_; }
    // Number of rectangle recomputations since the canvas was created (for tests and benchmarks).
    uint64_t recomputeCount() const { return recomputes_; }
    uint64_t rebuildCount() const { return rebuilds_; }
    // Rectangles looked at by layouts since the canvas was created, recomputed or not.
    uint64_t visitCount() const { return visits_; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Canvas>& t);

private:
    friend class RectTransform;
    friend class Graphic;
    friend class Mask;
    friend class PointerEventSystem;
    void Rebuild();
    void Visit(Node& n, RectTransform* parentRect, int maskParent, int childIndex);
    void UpdateFrame();
    void DriveNodeTransform(Vec2 screen, float scale, Vec2 size);
    void ValidateChain(RectTransform& rt);  // one rectangle and its ancestors
    bool RefreshRoot();                     // the canvas's own rectangle; true when it changed
    // Lays out [from, to) of order_; false when a rectangle was found moved in the hierarchy.
    bool LayOut(size_t from, size_t to);
    void ClearQueue();
    void ForgetRect(RectTransform& rt);
    void ForgetGraphic(Graphic& g);

    bool structureDirty_ = true;
    bool registered_ = false;
    uint64_t buildStamp_ = 0;
    std::vector<RectTransform*> order_;  // depth first, the canvas's own rectangle first
    std::vector<Graphic*> graphics_;
    std::vector<MaskScope> masks_;
    uint64_t recomputes_ = 0, rebuilds_ = 0, visits_ = 0;
    std::vector<RectTransform*> dirty_;  // marked since the last layout; cleared by a rebuild
    bool layoutAll_ = false;             // the canvas's own rectangle changed outside a full layout

    // The frame the layout was computed for.
    uint64_t frameStamp_ = 0;
    Vec2 frameScreen_{-1, -1};
    float frameScale_ = 0;
    Vec2 frameSize_{0, 0};
    float frameMatch_ = -1;
    Vec2 frameReference_{0, 0};
    bool frameScaleMode_ = true;
    float frameConstant_ = 0;
    int registrationOrder_ = 0;
};

}  // namespace engine
