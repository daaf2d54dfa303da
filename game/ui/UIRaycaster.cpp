/*
 * Tells whether the pointer is over UI by casting through the scene's event system. Each query
 * first runs Lookup, which fills the two shared references when they are empty, and answers false
 * if either object can't be found. IsGameViewPressDown builds on the point query and keeps its
 * answer for the rest of the frame.
 */
#include "game/ui/UIRaycaster.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace {
// The answer for this frame's press, cast once however many scripts ask.
uint64_t g_pressFrame = 0;  // frames count from 1
bool g_pressOnGameView = false;
}  // namespace

// Clearing the frame number along with the answer keeps an old result from being reused for a
// later frame with the same number.
ENGINE_ON_RESET({
    UIRaycaster::_raycaster.Reset();
    UIRaycaster::_eventSystem.Reset();
    g_pressFrame = 0;
    g_pressOnGameView = false;
});

namespace {
bool Lookup() {
    if (!UIRaycaster::_raycaster)
        UIRaycaster::_raycaster = engine::Ref<engine::GraphicRaycaster>(engine::Engine::Current().FindFirstOfType<engine::GraphicRaycaster>());
    if (!UIRaycaster::_eventSystem)
        UIRaycaster::_eventSystem = engine::Ref<engine::EventSystem>(engine::Engine::Current().FindFirstOfType<engine::EventSystem>());
    // The casts go through the event system alone, yet a scene without a graphic raycaster fails
    // here too.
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

void UIRaycaster::InitRaycasters(engine::GraphicRaycaster* raycaster, engine::EventSystem* eventSystem) {
    _raycaster = engine::Ref<engine::GraphicRaycaster>(raycaster);
    _eventSystem = engine::Ref<engine::EventSystem>(eventSystem);
}

// The vector type is spelled out because a bare {} would fit the string overload as well.
bool UIRaycaster::IsRaycastedUI() { return IsRaycastedUI(std::vector<std::string>{}); }

bool UIRaycaster::IsRaycastedUI(const std::string& skip) { return IsRaycastedUI(std::vector<std::string>{skip}); }

bool UIRaycaster::IsRaycastedUI(const std::vector<std::string>& skips) {
    if (!Lookup()) return false;
    // A skipped name doesn't hide what lies beneath it: with "Hint" skipped, hits on "Hint" and
    // "Panel" still give true.
    for (const auto& hit : _eventSystem->RaycastAll(_eventSystem->pointerPosition()))
        if (hit.node && std::find(skips.begin(), skips.end(), hit.node->name()) == skips.end()) return true;
    return false;
}

bool UIRaycaster::IsRaycastedUIAt(engine::Vec2 screen) {
    if (!Lookup()) return false;
    for (const auto& hit : _eventSystem->RaycastAll(screen))
        if (hit.node) return true;
    return false;
}

bool UIRaycaster::IsGameViewPressDown() {
    if (!engine::Input::GetMouseButtonDown(0)) return false;
    const uint64_t frame = engine::Time::frameCount();
    // Only the first caller in a frame casts, so a script that hides the pressed widget can't
    // change the answer for those asking after it. A failed Lookup counts as a press on the game
    // view.
    if (frame != g_pressFrame) {
        g_pressFrame = frame;
        // Where the press landed, even if the pointer moved on within the frame.
        g_pressOnGameView = !IsRaycastedUIAt(engine::Input::pressPosition());
    }
    return g_pressOnGameView;
}
