/*
 * Forwards the scene's pointer questions to the current PointerEventSystem and keeps no state of
 * its own. With no such system, nothing is under the pointer and ray casts return an empty list.
 */
#include "engine/ui/EventSystem.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(EventSystem)

EventSystem* EventSystem::current() {
    // Engine::Current() is used only after this check, so callers get null when no engine exists.
    if (!Engine::HasCurrent()) return nullptr;
    for (EventSystem* e : Engine::Current().FindAllOfType<EventSystem>())
        if (e->isActiveAndEnabled()) return e;
    return nullptr;
}

bool EventSystem::IsPointerOverUI() const {
    auto* sys = PointerEventSystem::Current();
    return sys && sys->IsPointerOverUI();
}

bool EventSystem::IsPointerOverUI(const std::vector<std::string>& excludedNodeNames) const {
    auto* sys = PointerEventSystem::Current();
    return sys && sys->IsPointerOverUI(excludedNodeNames);
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screen) const {
    auto* sys = PointerEventSystem::Current();
    return sys ? sys->RaycastAll(screen) : std::vector<RaycastResult>{};
}

Vec2 EventSystem::pointerPosition() const { return Input::mousePosition(); }

}  // namespace engine
