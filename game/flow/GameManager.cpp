/*
 * Turns taps and level events into changes of the game state in MainData, the current level and
 * the UI screens. Initialize applies the stored settings and creates the level, OnStart shows the
 * tap-to-start screen, and the tap leads through StartGame to Level::StartLevel. A finished level
 * brings the reward panel after a delay and a lost one the game-over panel;
 * OnClick_LevelTakeReward and OnClick_Restart then replace the level and return to the
 * tap-to-start screen. Other managers are looked up at the moment of use and checked for null, so
 * a missing one skips the work that depends on it.
 */
#include "game/flow/GameManager.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Log.h"
#include "engine/platform/audio/Audio.h"
#include "engine/render/Camera.h"
#include "engine/routines/Routine.h"
#include "game/core/CoroutineActions.h"
#include "game/data/CacheUtil.h"
#include "game/data/MainData.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/fx/CameraMover.h"
#include "game/fx/EffectsManager.h"
#include "game/fx/LevelCompleteExplosion.h"
#include "game/services/ShowAds.h"
#include "game/ui/UIManager.h"

ENGINE_REGISTER_SCRIPT(GameManager)

ENGINE_ON_RESET({
    GameManager::GuySize = 1;
    GameManager::RollerSize = 1;
});

void GameManager::Describe(engine::TypeBuilder<GameManager>& t) {
    t.Field("cameraDefaultTransform", &GameManager::cameraDefaultTransform);
    t.Field("cameraTransform", &GameManager::cameraTransform);
    t.Field("onClick_RestartDelay", &GameManager::onClick_RestartDelay);
    t.Field("isBig", &GameManager::isBig);
    t.Field("guySize", &GameManager::guySize);
    t.Field("rollerSize", &GameManager::rollerSize);
    t.Field("isWithoutUI", &GameManager::isWithoutUI);
    t.Op("OnClick_TapToStart", &GameManager::OnClick_TapToStart);
    t.Op("OnClick_LevelTakeReward", &GameManager::OnClick_LevelTakeReward);
    t.Op("OnEvent_StartNextLevel", &GameManager::OnEvent_StartNextLevel);
    t.Op("OnClick_LevelComplete", &GameManager::OnClick_LevelComplete);
    t.Op("OnClick_Restart", &GameManager::OnClick_Restart);
    t.Op("RestartCurrentLevel", &GameManager::RestartCurrentLevel);
    t.Op("StartNextLevel", &GameManager::StartNextLevel);
    t.Op("OnEvent_LevelCompleted", &GameManager::OnEvent_LevelCompleted);
    t.Op("OnEvent_PlayerDied", &GameManager::OnEvent_PlayerDied);
    t.Op("OnEvent_GameLose", &GameManager::OnEvent_GameLose);
    t.Op("OnEvent_AddEarnings", &GameManager::OnEvent_AddEarnings);
    t.Op("OnEvent_ShowLevelRewardPanel", &GameManager::OnEvent_ShowLevelRewardPanel);
    t.Op("OnEvent_OpenOfflineBonusPanel", &GameManager::OnEvent_OpenOfflineBonusPanel);
    t.Op("OnEvent_UpgradeBuyed", &GameManager::OnEvent_UpgradeBuyed);
    t.Op("OnClick_ChangeVibrationState", &GameManager::OnClick_ChangeVibrationState);
    t.Op("OnClick_ChangeSoundState", &GameManager::OnClick_ChangeSoundState);
    t.Op("OnClick_Respawn", &GameManager::OnClick_Respawn);
    t.Op("OnEvent_EnemyDied", &GameManager::OnEvent_EnemyDied);
    t.Op("OnEvent_ObstacleDied", &GameManager::OnEvent_ObstacleDied);
    t.Op("OnEvent_LevelRewardRecieved", &GameManager::OnEvent_LevelRewardRecieved);
    t.Op("OnEvent_LevelAnimationEnd", &GameManager::OnEvent_LevelAnimationEnd);
}

namespace {

MainData* Data() { return MainData::Instance(); }

void SetState(MainData::GameState s) {
    if (MainData* d = Data()) d->gameState = s;
}

// The UI manager may be missing from a scene; the flow goes on without its screens.
template <typename F>
void WithUI(F&& f) {
    if (UIManager* ui = UIManager::Instance()) f(*ui);
}

// Unlike WithUI, a missing manager is logged as an error. The caller still carries on afterwards,
// so code behind a WithLevels call must not assume that f has run.
template <typename F>
void WithLevels(F&& f) {
    if (LevelManager* lm = LevelManager::Instance()) f(*lm);
    else engine::Log::Error("GameManager: the scene has no LevelManager");
}

void EnableCameraMover() {
    if (CameraMover* mover = CameraMover::Instance()) mover->Enable();
}

}  // namespace

// Missing MainData counts as vibration off, so no pulse can slip out before the setting is there
// to be read.
void GameManager::Haptic(engine::HapticType type) {
    MainData* d = Data();
    if (!d || !d->isVibration) return;
    engine::Haptics::Pulse(type);
}

// With neither a LevelManager nor a Level in the scene, the last condition still enters
// WithLevels, which logs the missing manager.
void GameManager::Initialize() {
    if (isDebug) DLog::D<GameManager>();
    if (MainData* d = Data()) {
        d->isVibration = CacheUtil::Get("isVibration", true);
        d->isSound = CacheUtil::Get("isSound", true);
        // The output has to match the stored setting from the start, not just after the first
        // toggle. SetMuted takes the inverse of isSound.
        engine::Audio::SetMuted(!d->isSound);
    }

    // The watcher's cached value starts as false, so a scene with isBig off never calls the
    // handler and both scales stay at 1. With isBig on and the default sizes, the first poll
    // publishes 1.5 and 0.66; switching it off again publishes 1 and 1.
    isBigChange.Value = [this] { return isBig; };
    isBigChange.onChangeEvent = [this](bool on) {
        GuySize = on ? guySize : 1.0f;
        RollerSize = on ? rollerSize : 1.0f;
    };
    isWithoutUIChange.Value = [this] { return isWithoutUI; };
    isWithoutUIChange.onChangeEvent = [](bool on) {
        UIManager* ui = UIManager::Instance();
        if (engine::Node* first = ui ? ui->node().GetChild(0) : nullptr)
            first->transform.SetLocalScale(on ? engine::Vec3(0) : engine::Vec3(1));
    };

    // A scene that holds its own level and no catalogue (the market demo) keeps that level.
    if (LevelManager::Instance() || !engine::Engine::Current().FindFirstOfType<Level>(true))
        WithLevels([](LevelManager& lm) { lm.CreateCurrentLevel(); });
    SetEnabled(true);
}

void GameManager::OnStart() { ShowTapToStart(); }

void GameManager::ShowTapToStart() {
    DLOG("InitializeGame");
    WithUI([](UIManager& ui) {
        ui.ShowTapToStartPanel();
        ui.SetPlayerStatsPanel(false, false, false);
    });
}

// isBig and isWithoutUI are plain fields without setters, so polling them here is what makes a
// change take effect.
void GameManager::OnUpdate() {
    isBigChange.Update();
    isWithoutUIChange.Update();
}

void GameManager::OnClick_TapToStart() {
    DLOG("OnClick_TapToStart");
    Haptic(engine::HapticType::Medium);
    WithUI([](UIManager& ui) { ui.HideTapToStartPanel(true); });
    StartGame();
}

// The state stays PlayingAnimation until OnEvent_LevelAnimationEnd moves it to PlayingGame.
// Normally the level already exists from Initialize or a restart; it is created here only when
// Level::Instance is empty. The level started is the manager's currentLevel, not Level::Instance.
void GameManager::StartGame() {
    DLOG("StartGame");
    SetState(MainData::GameState::PlayingAnimation);
    if (!Level::Instance) WithLevels([](LevelManager& lm) { lm.CreateCurrentLevel(); });
    WithUI([](UIManager& ui) { ui.SetPlayerStatsPanel(true, true, true); });
    // Without a level (the catalogue logged why) the game stays on this screen.
    LevelManager* lm = LevelManager::Instance();
    if (Level* level = lm ? lm->currentLevel.get() : nullptr) level->StartLevel();
}

// isX2 feeds the same advert check and the same TryAddLevelReward argument as isX3 in
// OnClick_LevelComplete. The check comes before the first change, so a refused press leaves the
// camera, reward and level number as they were.
void GameManager::OnClick_LevelTakeReward(bool isX2) {
    DLOG("OnClick_LevelTakeRewardX2");
    if (isX2 && !RewardedAdvertAvailable()) return;
    if (!cameraTransform)
        if (engine::Camera* cam = engine::Camera::main()) cameraTransform = &cam->node();
    if (engine::Node* cam = cameraTransform.get())
        if (engine::Node* pose = cameraDefaultTransform.get()) {
            cam->transform.SetPosition(pose->transform.position());
            cam->transform.SetRotation(pose->transform.rotation());
        }
    if (MainData* d = Data()) {
        d->TryAddLevelReward(isX2);
        // Must precede the CreateCurrentLevel call below, which builds the level of the stored
        // number; in the other order the finished level would come back.
        d->IncreaceLevel();
    }
    Haptic(engine::HapticType::Medium);
    WithUI([](UIManager& ui) { ui.HideLevelRewardPanel(true); });
    OnEvent_StartNextLevel();
    WithLevels([](LevelManager& lm) {
        lm.DestroyCurrentLevel();
        // Level::DestroySelf clears Instance at once, although its node lives until the end of the
        // frame, so this test can already pass here. If Instance still names a level, no second
        // one is created beside it.
        if (!Level::Instance) lm.CreateCurrentLevel();
    });
    if (LevelCompleteExplosion* fx = LevelCompleteExplosion::Instance()) engine::StartRoutine(*fx, fx->PlayEffects());
}

bool GameManager::RewardedAdvertAvailable() {
    // With no advert to show the press shows the notice and changes nothing else: the panel
    // stays, its plain reward comes at its time, nothing is paid or lost. An advert that was
    // shown and closed early still costs the tripled reward.
    ShowAds* ads = ShowAds::Instance();
    return ads && ads->IsRewardedAvailable("level_reward_x3");
}

// Brings up the screens only; the level itself is swapped by the caller, OnClick_LevelTakeReward.
void GameManager::OnEvent_StartNextLevel() {
    DLOG("OnEvent_StartNextLevel");
    WithUI([](UIManager& ui) {
        ui.SetPlayerStatsPanel(true, true, true);
        ui.ShowTapToStartPanel();
    });
}

// Pays the reward and closes the panel, but does not itself raise the level number or replace the
// level, as OnClick_LevelTakeReward does.
void GameManager::OnClick_LevelComplete(bool isX3) {
    DLOG("OnClick_LevelComplete {0}", isX3);
    if (isX3 && !RewardedAdvertAvailable()) return;
    Haptic(engine::HapticType::Medium);
    if (MainData* d = Data()) d->TryAddLevelReward(isX3);
    WithUI([](UIManager& ui) { ui.HideLevelRewardPanel(true); });
}

void GameManager::OnClick_Restart() {
    DLOG("OnClick_Restart");
    const float now = engine::Time::time();
    // A press at 10.0 s stores 11.0, so one at 10.6 s is dropped and one at 11.0 s passes. Dropped
    // presses do not extend the wait.
    if (onClick_RestartDelay > now) return;
    onClick_RestartDelay = now + 1;
    Haptic(engine::HapticType::Medium);
    WithUI([](UIManager& ui) { ui.HideGameOverPanel(); });
    RestartCurrentLevel();
}

// The old level goes first because only one may exist at a time. The level number is untouched, so
// the same level returns, and it waits for the next tap: StartGame then finds Instance set and
// starts it without creating another.
void GameManager::RestartCurrentLevel() {
    DLOG("RestartCurrentLevel");
    SetState(MainData::GameState::PlayingAnimation);
    WithLevels([](LevelManager& lm) {
        lm.DestroyCurrentLevel();
        lm.CreateCurrentLevel();
    });
    WithUI([](UIManager& ui) {
        ui.SetPlayerStatsPanel(true, true, true);
        ui.ShowTapToStartPanel();
    });
}

void GameManager::StartNextLevel() {
    DLOG("StartNextLevel");
    SetState(MainData::GameState::PlayingAnimation);
    if (!Level::Instance)
        WithLevels([](LevelManager& lm) {
            // Without MainData the next index is worked out from level 0. The stored currentLevel
            // is only read here, not advanced.
            MainData* d = Data();
            lm.CreateLevel(MainData::NextLevelIndex(d ? d->currentLevel : 0), true);
        });
    WithUI([](UIManager& ui) { ui.SetPlayerStatsPanel(true, true, true); });
}

void GameManager::OnEvent_LevelCompleted() {
    DLOG("OnEvent_LevelCompleted");
    SetState(MainData::GameState::LevelComplete);
    WithUI([](UIManager& ui) { ui.SetPlayerStatsPanel(true, true, true); });
    DLOG("ExecuteAction wait 1 sec...");
    // The state changes at once, the camera and panel a second later. The callback captures
    // nothing and looks the managers up again, since they may have gone in the meantime.
    CoroutineActions::ExecuteAction(1, [] {
        EnableCameraMover();
        WithUI([](UIManager& ui) { ui.ShowLevelRewardPanel(3); });
    });
}

void GameManager::OnEvent_PlayerDied() {
    DLOG("OnEvent_PlayerDied");
    // gameState keeps its value during these two seconds; OnEvent_GameLose sets LevelFail. The
    // manager is fetched again instead of capturing this, which could dangle by then.
    CoroutineActions::ExecuteAction(2, [] {
        if (GameManager* gm = GameManager::Instance()) gm->OnEvent_GameLose();
    });
}

// The level is removed already here, so the game-over panel stands without one until
// RestartCurrentLevel creates it anew.
void GameManager::OnEvent_GameLose() {
    DLOG("OnEvent_GameLose");
    SetState(MainData::GameState::LevelFail);
    EnableCameraMover();
    WithLevels([](LevelManager& lm) { lm.DestroyCurrentLevel(); });
    WithUI([](UIManager& ui) {
        ui.ShowGameOverPanel();
        ui.SetPlayerStatsPanel(true, true, true);
    });
}

// Shows the panel immediately and with the player stats hidden, whereas OnEvent_LevelCompleted
// waits a second and keeps them visible. It leaves gameState alone.
void GameManager::OnEvent_ShowLevelRewardPanel() {
    DLOG("OnEvent_ShowLevelRewardPanel");
    WithUI([](UIManager& ui) {
        ui.SetPlayerStatsPanel(false, false, false);
        ui.ShowLevelRewardPanel(3);
    });
}

void GameManager::OnEvent_OpenOfflineBonusPanel() {
    DLOG("OpenOfflinePanel");
    WithUI([](UIManager& ui) { ui.ShowOfflineBonusPanel(); });
}

void GameManager::OnEvent_AddEarnings(engine::Vec3 workerPos) {
    DLOG("OnEvent_AddEarnings");
    MainData* d = Data();
    if (!d) return;
    // The effect receives the value read before AddEarnings runs. A missing EffectsManager costs
    // only the effect, not the earnings.
    if (EffectsManager* fx = EffectsManager::Instance()) fx->CreateEarningEffect(workerPos, d->GetEarningsValue());
    d->AddEarnings();
}

void GameManager::OnEvent_UpgradeBuyed() {
    DLOG("OnEvent_UpgradeBuyed");
    Haptic(engine::HapticType::Medium);
}

void GameManager::OnClick_ChangeVibrationState() {
    DLOG("OnClick_ChangeVibrationState");
    // This pulse obeys the old setting and the one at the end the new setting, so a toggle in
    // either direction is felt once: before switching off, or after switching on.
    Haptic(engine::HapticType::Medium);
    MainData* d = Data();
    if (!d) return;
    d->isVibration = !d->isVibration;
    CacheUtil::Set("isVibration", d->isVibration);
    const bool value = d->isVibration;
    WithUI([value](UIManager& ui) { ui.ActivateVibrationSprite(value); });
    Haptic(engine::HapticType::Medium);
}

void GameManager::OnClick_ChangeSoundState() {
    DLOG("OnClick_ChangeSoundState");
    Haptic(engine::HapticType::Medium);
    MainData* d = Data();
    if (!d) return;
    d->isSound = !d->isSound;
    CacheUtil::Set("isSound", d->isSound);
    engine::Audio::SetMuted(!d->isSound);
}

void GameManager::OnClick_Respawn() {
    DLOG("OnClick_Respawn");
    Haptic(engine::HapticType::Medium);
}

void GameManager::OnEvent_EnemyDied() { DLOG("OnEvent_EnemyDied"); }
void GameManager::OnEvent_ObstacleDied() { DLOG("OnEvent_ObstacleDied"); }
void GameManager::OnEvent_LevelRewardRecieved() { DLOG("OnEvent_LevelRewardRecieved + IncreaceLevel"); }

// Ends the PlayingAnimation state set by StartGame, RestartCurrentLevel or StartNextLevel.
void GameManager::OnEvent_LevelAnimationEnd() {
    DLOG("OnEvent_LevelAnimationEnd");
    SetState(MainData::GameState::PlayingGame);
}
