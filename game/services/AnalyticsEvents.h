#pragma once
// Progression events for the analytics service: level started, completed, failed, named
// "level{0}" with the 1-based level number of the last start.
#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"
#include "game/core/DLog.h"

class AnalyticsEvents : public engine::Script {
    ENGINE_SCRIPT(AnalyticsEvents)
    DLOG_SWITCH(AnalyticsEvents)
public:
    // The level number of the last level start.
    static inline int _currentLevel = 0;

    // Initialises the analytics service.
    void OnStart() override;

    // level: 1-based level number.
    static void OnLevelStart(int level);
    static void OnLevelCompleted();
    static void OnLevelFailed();
};
