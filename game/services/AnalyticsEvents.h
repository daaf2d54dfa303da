#pragma once
// Progression events for the analytics service. For now each operation writes its debug
// line only; the sink comes with the events issue.
#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"
#include "game/core/DLog.h"

class AnalyticsEvents : public engine::Script {
    ENGINE_SCRIPT(AnalyticsEvents)
    DLOG_SWITCH(AnalyticsEvents)
public:
    // level: 1-based level number.
    static void OnLevelStart(int level);
    static void OnLevelCompleted();
    static void OnLevelFailed();
};
