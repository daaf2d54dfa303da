/*
 * Answers whether the pointer is over UI by asking the event system for everything under it and
 * looking for a hit whose node name is not excluded. The three overloads end in the one taking a
 * list, which first runs Lookup to fill or refresh the shared references.
 */
#include "game/ui/UIRaycaster.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/ResetRegistry.h"

ENGINE_ON_RESET({
    UIRaycaster::_raycaster.Reset();
    UIRaycaster::_eventSystem.Reset();
});

namespace {
// Both searches run before either check, but only the first missing object is logged. The ray
// caster merely has to exist; the query itself goes through the event system.
bool Lookup() {
    if (!UIRaycaster::_raycaster)
        UIRaycaster::_raycaster = engine::Ref<engine::GraphicRaycaster>(engine::Engine::Current().FindFirstOfType<engine::GraphicRaycaster>());
    if (!UIRaycaster::_eventSystem)
        UIRaycaster::_eventSystem = engine::Ref<engine::EventSystem>(engine::Engine::Current().FindFirstOfType<engine::EventSystem>());
    if (!UIRaycaster::_raycaster) {
        engine::Log::Error("Cant find any graphic raycaster");
        return false;
    }
    if (!UIRaycaster::_eventSystem) {
        engine::Log::Error("Cant find any event system");
        return false;
    }
    return true;
}
}  // namespace

// Presets both references and so spares the search; a null one is looked up at the next query.
void UIRaycaster::InitRaycasters(engine::GraphicRaycaster* raycaster, engine::EventSystem* eventSystem) {
    _raycaster = engine::Ref<engine::GraphicRaycaster>(raycaster);
    _eventSystem = engine::Ref<engine::EventSystem>(eventSystem);
}

// The vector type is spelled out because a bare {} would fit the string overload equally well.
bool UIRaycaster::IsRaycastedUI() { return IsRaycastedUI(std::vector<std::string>{}); }

bool UIRaycaster::IsRaycastedUI(const std::string& skip) { return IsRaycastedUI(std::vector<std::string>{skip}); }

bool UIRaycaster::IsRaycastedUI(const std::vector<std::string>& skips) {
    // A failed lookup counts as "not over UI", and the error is logged again on each call.
    if (!Lookup()) return false;
    // Names must match exactly. With skips {"A"}, hits on A and B give true, a hit on A alone
    // gives false.
    for (const auto& hit : _eventSystem->RaycastAll(_eventSystem->pointerPosition()))
        if (hit.node && std::find(skips.begin(), skips.end(), hit.node->name()) == skips.end()) return true;
    return false;
}
