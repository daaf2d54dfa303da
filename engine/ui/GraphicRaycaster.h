#pragma once
// Sits on a canvas node and answers ray casts against that canvas's graphics only.
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"
#include "engine/ui/PointerEventSystem.h"

namespace engine {

class Canvas;

class GraphicRaycaster : public Script {
    ENGINE_SCRIPT(GraphicRaycaster)
public:
    // Raycast-target graphics of this node's canvas under the point, top-most first.
    std::vector<RaycastResult> Raycast(Vec2 screen) const;
    Canvas* canvas() const;

    static void Describe(TypeBuilder<GraphicRaycaster>&) {}
};

}  // namespace engine
