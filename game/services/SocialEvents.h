#pragma once
// App events for the social network's service. For now each operation writes its debug line
// only; the sink comes with the events issue.
#include "engine/core/TypeInfo.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

class SocialEvents : public Singleton<SocialEvents, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(SocialEvents)
    DLOG_SWITCH(SocialEvents)
public:
    void Initialize() {}

    // level: 1-based level number.
    void OnLevelStart(int level);
    void OnLevelCompleted();
    void OnLevelFailed();
};
