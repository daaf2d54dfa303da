#include "game/services/SocialEvents.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(SocialEvents)

void SocialEvents::OnLevelStart(int level) { DLOG("OnLevelStart {0}", level); }
void SocialEvents::OnLevelCompleted() { DLOG("OnLevelCompleted"); }
void SocialEvents::OnLevelFailed() { DLOG("OnLevelFailed"); }
