#pragma once
// Runs the game: loads the vibration setting, creates the level of the stored number, answers
// the taps and level events, and is the one gated entry point of haptic pulses.
#include <functional>

#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/platform/haptics/Haptics.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

class GameManager : public Singleton<GameManager, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(GameManager)
    DLOG_SWITCH(GameManager)
public:
    // Calls onChangeEvent with the watched value whenever a poll finds it changed.
    template <typename T>
    struct OnChangeBool {
        std::function<void(T)> onChangeEvent;
        T cachedValue{};
        std::function<T()> Value;

        void Update() {
            if (!Value) return;
            if (Value() == cachedValue) return;
            cachedValue = Value();
            if (onChangeEvent) onChangeEvent(cachedValue);
        }
    };

    engine::Ref<engine::Node> cameraDefaultTransform;  // camera pose restored when the reward is taken
    engine::Ref<engine::Node> cameraTransform;         // the main camera; taken on first use
    float onClick_RestartDelay = 0;                    // game time before which a restart press is dropped
    OnChangeBool<bool> isBigChange;
    bool isBig = false;        // designer: enlarged figures
    float guySize = 1.5f;      // figure scale published while isBig is on
    float rollerSize = 0.66f;  // roller scale published while isBig is on
    bool isWithoutUI = false;  // designer: hide the UI by scaling the UI manager's first child to zero
    OnChangeBool<bool> isWithoutUIChange;

    // Scales published for the scene (1 unless isBig).
    static inline float GuySize = 1;
    static inline float RollerSize = 1;

    // Every haptic pulse of the game goes through here; silent while vibration is off.
    static void Haptic(engine::HapticType type);

    void Initialize();
    void OnStart() override;
    void OnUpdate() override;

    void OnClick_TapToStart();
    void OnClick_LevelTakeReward(bool isX2);
    void OnEvent_StartNextLevel();
    void OnClick_LevelComplete(bool isX3);
    void OnClick_Restart();
    void RestartCurrentLevel();
    void StartNextLevel();
    void OnEvent_LevelCompleted();
    void OnEvent_PlayerDied();
    void OnEvent_GameLose();
    void OnEvent_ShowLevelRewardPanel();
    void OnEvent_OpenOfflineBonusPanel();
    void OnEvent_AddEarnings(engine::Vec3 workerPos);
    void OnEvent_UpgradeBuyed();
    void OnClick_ChangeVibrationState();
    // Sound on or off, stored under "isSound"; the audio output is muted while it is off.
    void OnClick_ChangeSoundState();
    void OnClick_Respawn();
    void OnEvent_EnemyDied();
    void OnEvent_ObstacleDied();
    void OnEvent_LevelRewardRecieved();
    void OnEvent_LevelAnimationEnd();

    static void Describe(engine::TypeBuilder<GameManager>& t);

private:
    void ShowTapToStart();
    void StartGame();
    // A rewarded advert can be shown now; when not, the "NO VIDEO AVAILABLE" notice shows.
    static bool RewardedAdvertAvailable();
};
