#include "game/services/SocialEvents.h"

ENGINE_REGISTER_SCRIPT(SocialEvents)

void SocialEvents::OnLevelStart(int level) { DLOG("OnLevelStart {0}", level); }
void SocialEvents::OnLevelCompleted() { DLOG("OnLevelCompleted"); }
void SocialEvents::OnLevelFailed() { DLOG("OnLevelFailed"); }
