#pragma once
// What a pointer handler is told, and the handler interfaces a script implements to receive
// presses, releases, clicks and drags on its node (or on a widget below it that has no handler
// of its own). A script derives from Script and from any of these:
//   class Flash : public engine::Script, public engine::IPointerDownHandler { ... };
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;
class Graphic;

struct PointerEventData {
    Vec2 position{0, 0};       // pixels, origin bottom-left
    Vec2 pressPosition{0, 0};  // where the press began
    Vec2 delta{0, 0};          // movement since the last event of this press
    Ref<Node> pointerPress;    // the node that received the press (or would receive the click)
    Ref<Graphic> hitGraphic;   // the top-most graphic under the pointer for this event
    Ref<Node> hitNode;         // its node
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};

}  // namespace engine
