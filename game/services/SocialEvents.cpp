/*
 * Sends app events through SocialSdk. On start the live singleton activates the service and begins
 * a routine that reports game_start after its wait; a pause reports game_end and a resume
 * activates again. Level events use the number stored by the last start and go straight to the
 * service, while LogEvent first checks that it is initialised.
 */
#include "game/services/SocialEvents.h"

#include <fmt/format.h>

#include "engine/content/ScriptType.h"
#include "game/services/SocialSdk.h"

ENGINE_REGISTER_SCRIPT(SocialEvents)

void SocialEvents::Activate() {
    // The first call activates from Init's callback, so activation follows initialisation; later
    // calls, such as a resume, find the flag set and activate directly.
    if (SocialSdk::IsInitialized()) SocialSdk::ActivateApp();
    else SocialSdk::Init([] { SocialSdk::ActivateApp(); });
}

void SocialEvents::OnStart() {
    // A duplicate's node is already on its way out.
    if (Instance() != this) return;
    Activate();
    SocialStartGame();
}

void SocialEvents::OnAppPause(bool paused) {
    // A duplicate that is still alive must not report the same pause a second time.
    if (Instance() != this) return;
    if (paused) LogEvent(QORevent::game_end, 1);
    else Activate();
}

engine::Routine SocialEvents::GameStart() {
    co_await engine::WaitSeconds(5.0f);
    LogEvent(QORevent::game_start, 1);
}

void SocialEvents::SocialStartGame() { engine::StartRoutine(*this, GameStart()); }

void SocialEvents::SocialEndGame() { LogEvent(QORevent::game_end, 1); }

void SocialEvents::LogEvent(QORevent _event, int currentLevel) {
    if (!SocialSdk::IsInitialized()) return;
    const std::string_view name = QOReventName(_event);
    DLOG("LogEvent {0}", name);
    // level_complete with level 7 is sent as "level_complete (7)". The other events ignore the
    // number, so the 1 passed with game_start and game_end is not sent.
    if (_event == QORevent::level_complete) SocialSdk::LogAppEvent(fmt::format("{0} ({1})", name, currentLevel));
    else SocialSdk::LogAppEvent(name);
}

void SocialEvents::OnLevelStart(int level) {
    DLOG("OnLevelStart {0}", level);
    _currentLevel = level;
    SocialSdk::LogAppEvent(fmt::format("Started level {0}", level));
}

void SocialEvents::OnLevelCompleted() {
    DLOG("OnLevelCompleted");
    SocialSdk::LogAppEvent(fmt::format("Completed level {0}", _currentLevel));
}

void SocialEvents::OnLevelFailed() {
    DLOG("OnLevelFailed");
    SocialSdk::LogAppEvent(fmt::format("Failed level {0}", _currentLevel));
}
