/*
 * Turns level starts, completions and failures into progression events named after the level. A
 * start stores its number in a static, and a later completion or failure reads it back, so
 * OnLevelStart(3) followed by OnLevelFailed() sends Fail with "level3".
 */
#include "game/services/AnalyticsEvents.h"

#include <fmt/format.h>

#include "engine/content/ScriptType.h"
#include "engine/core/ResetRegistry.h"
#include "game/services/AnalyticsSdk.h"

ENGINE_REGISTER_SCRIPT(AnalyticsEvents)
ENGINE_ON_RESET({ AnalyticsEvents::_currentLevel = 0; });

void AnalyticsEvents::OnStart() { AnalyticsSdk::Initialize(); }

void AnalyticsEvents::OnLevelStart(int level) {
    DLOG("OnLevelStart {0}", level);
    _currentLevel = level;
    AnalyticsSdk::ProgressionEvent(AnalyticsSdk::Status::Start, fmt::format("level{0}", level));
}

void AnalyticsEvents::OnLevelCompleted() {
    DLOG("OnLevelCompleted");
    AnalyticsSdk::ProgressionEvent(AnalyticsSdk::Status::Complete, fmt::format("level{0}", _currentLevel));
}

void AnalyticsEvents::OnLevelFailed() {
    DLOG("OnLevelFailed");
    AnalyticsSdk::ProgressionEvent(AnalyticsSdk::Status::Fail, fmt::format("level{0}", _currentLevel));
}
