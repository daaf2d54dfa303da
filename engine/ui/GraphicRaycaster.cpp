/*
 * Runs the pointer system's full ray cast and keeps the hits whose canvas is the one on this node;
 * with no canvas here or no pointer system running, the result is empty.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(GraphicRaycaster)

Canvas* GraphicRaycaster::canvas() const { return GetScript<Canvas>(); }

std::vector<RaycastResult> GraphicRaycaster::Raycast(Vec2 screen) const {
    std::vector<RaycastResult> out;
    Canvas* c = canvas();
    auto* sys = PointerEventSystem::Current();
    if (!c || !sys) return out;
    for (auto& r : sys->RaycastAll(screen))
        if (r.canvas.get() == c) out.push_back(r);
    return out;
}

}  // namespace engine
