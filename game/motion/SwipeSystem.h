#pragma once
// Listens to the engine's swipe detector and reports each swipe to the log while listening
// and debugging are both on.
#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "engine/input/SwipeDetector.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

class SwipeSystem : public Singleton<SwipeSystem> {
    ENGINE_SCRIPT(SwipeSystem)
    DLOG_SWITCH(SwipeSystem)
public:
    bool isListeningSwipes = true;

    // Registers the one swipe handler and enables the script.
    void Initialize();
    void OnSwipe(engine::SwipeDirection direction, engine::Vec2 delta);

    static void Describe(engine::TypeBuilder<SwipeSystem>& t);
};
