#include "game/services/AnalyticsEvents.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(AnalyticsEvents)

void AnalyticsEvents::OnLevelStart(int level) { DLOG("OnLevelStart {0}", level); }
void AnalyticsEvents::OnLevelCompleted() { DLOG("OnLevelCompleted"); }
void AnalyticsEvents::OnLevelFailed() { DLOG("OnLevelFailed"); }
