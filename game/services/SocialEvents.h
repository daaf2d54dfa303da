#pragma once
// App events for the social network's service: the three level events, game start (5 s after
// the script starts) and game end (each time the app is paused). The service is kept activated
// while the app is in front.
#include "engine/core/TypeInfo.h"
#include "engine/routines/Routine.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"
#include "game/services/QORevent.h"

class SocialEvents : public Singleton<SocialEvents, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(SocialEvents)
    DLOG_SWITCH(SocialEvents)
public:
    // The level number of the last level start.
    int _currentLevel = 0;

    void Initialize() {}
    void OnStart() override;
    void OnAppPause(bool paused) override;

    // level: 1-based level number.
    void OnLevelStart(int level);
    void OnLevelCompleted();
    void OnLevelFailed();
    // Dropped while the service is not initialised; level_complete carries the level in its name.
    void LogEvent(QORevent _event, int currentLevel);
    // Runs the game-start routine again.
    void SocialStartGame();
    void SocialEndGame();


private:
    static void Activate();
    engine::Routine GameStart();
};
