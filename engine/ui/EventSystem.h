#pragma once
// The scene's handle on UI pointer events: scripts find it with FindFirstOfType<EventSystem>()
// and ask where the pointer is. Routing itself runs in PointerEventSystem whether or not the
// scene has one of these.
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"
#include "engine/ui/PointerEventSystem.h"

namespace engine {

class EventSystem : public Script {
    ENGINE_SCRIPT(EventSystem)
public:
    // The first enabled event system on an active node, or null.
    static EventSystem* current();

    bool IsPointerOverUI() const;
    bool IsPointerOverUI(const std::vector<std::string>& excludedNodeNames) const;
    std::vector<RaycastResult> RaycastAll(Vec2 screen) const;
    // The pointer's current position (mouse or primary touch), pixels.
    Vec2 pointerPosition() const;

    static void Describe(TypeBuilder<EventSystem>&) {}
};

}  // namespace engine
