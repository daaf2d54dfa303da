#pragma once
// Whether the pointer (mouse or primary touch) is over UI. The ray caster and event system are
// found on first use (the first of the scene) and kept; a destroyed one is looked up again.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"

class UIRaycaster {
public:
    static inline engine::Ref<engine::GraphicRaycaster> _raycaster;
    static inline engine::Ref<engine::EventSystem> _eventSystem;

    static void InitRaycasters(engine::GraphicRaycaster* raycaster, engine::EventSystem* eventSystem);
    // Over at least one UI element.
    static bool IsRaycastedUI();
    // Over at least one UI element whose node is not named skip.
    static bool IsRaycastedUI(const std::string& skip);
    // Over at least one UI element named none of skips (an empty list: any element).
    static bool IsRaycastedUI(const std::vector<std::string>& skips);
    // Over at least one UI element at a screen point.
    static bool IsRaycastedUIAt(engine::Vec2 screen);

    // The primary pointer went down in this frame over no UI element: a press of the game view.
    // A press that starts over a widget is that widget's alone, for as long as it is held, so
    // everything in play that reads a press asks this instead of the raw pointer.
    static bool IsGameViewPressDown();
};
