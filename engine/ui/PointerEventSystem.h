#pragma once
// Routes the frame's pointer press and release to the UI (frame step 5, Phase::UiEvents).
//
// A press ray casts its point against the raycast-target graphics of every active canvas,
// top-most first (higher sortingOrder first, then the last drawn); a graphic is hit when the
// point lies in its rectangle and inside every enclosing mask's rectangle, and a rectangle of
// zero area (zero scale) is never hit. From the hit node upwards, the first node with a
// pointer-down handler gets OnPointerDown (every such script on it); that node, or else the
// first with a click handler, holds the press. The release sends OnPointerUp to the pressing
// node, and OnPointerClick when the first click handler above the graphic under the release is
// that same node. Moves while held send OnDrag to the first drag handler above the press.
// Buttons run their listeners from OnPointerClick, here.
//
// Canvases and widgets register themselves from OnEnable/OnDisable; nothing walks the scene
// per frame; layout is brought up to date once per frame here (a check per rectangle when
// nothing moved) and again whenever a getter or the renderer asks.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Canvas;
class Graphic;
class InputField;
class Node;
class RectTransform;

struct RaycastResult {
    Ref<Graphic> graphic;
    Ref<Node> node;
    Ref<Canvas> canvas;
    int sortingOrder = 0;
    int drawOrder = 0;
};

class PointerEventSystem : public System {
public:
    explicit PointerEventSystem(Engine& engine);
    ~PointerEventSystem() override;
    // The current engine's instance; null when no engine runs.
    static PointerEventSystem* Current();

    // Every raycast-target graphic under the point, top-most first.
    std::vector<RaycastResult> RaycastAll(Vec2 screen);
    // The top-most raycast-target graphic under the point, or null.
    Graphic* RaycastTop(Vec2 screen);
    // Whether the current pointer position is over any UI element; with names, over any element
    // whose node name is none of them.
    bool IsPointerOverUI();
    bool IsPointerOverUI(const std::vector<std::string>& excludedNodeNames);
    bool IsPointOverUI(Vec2 screen, const std::vector<std::string>& excludedNodeNames = {});

    // The node holding the current press, if any.
    Node* pressedNode() const { return press_.get(); }
    // Canvases in hit order (top-most first).
    const std::vector<Canvas*>& canvasesTopFirst();

    void RunPhase(Phase p) override;
    // A moved node changes the draw order of the canvases it left and joined.
    void OnNodeMoved(Node& n, Node* oldParent) override;

    // ---- used by the UI scripts ----
    void AddCanvas(Canvas& c);
    void RemoveCanvas(Canvas& c);
    // Rectangles that lie under no canvas, rechecked when they move or a canvas appears.
    void AddLoose(RectTransform& rt);
    void RemoveLoose(RectTransform& rt);
    void ResolveLoose();
    void SetFocused(InputField* f);
    InputField* focused() const { return focused_.get(); }

private:
    void Press(Vec2 pos);
    void Release(Vec2 pos);
    void Drag(Vec2 pos);
    PointerEventData MakeData(Vec2 pos, Graphic* hit);
    static bool HitsGraphic(Canvas& c, const Graphic& g, Vec2 p);

    std::vector<Canvas*> canvases_;  // registration order
    std::vector<Canvas*> sorted_;
    bool sortDirty_ = true;
    int nextRegistration_ = 0;
    std::vector<RectTransform*> loose_;
    uint64_t canvasEpoch_ = 1;

    Ref<Node> press_;
    Ref<Node> drag_;
    Vec2 pressPos_{0, 0};
    Vec2 lastPos_{0, 0};
    bool pressing_ = false;
    Ref<InputField> focused_;
};

}  // namespace engine
