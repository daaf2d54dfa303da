#pragma once
// The player's progress for the run: money, level number, upgrade levels, vibration setting and
// the game state. Loads through CacheUtil at initialisation and stores each value when it changes.
#include <map>
#include <string>

#include "engine/core/TypeInfo.h"
#include "engine/routines/Routine.h"
#include "game/core/CallbackList.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

class MainData : public Singleton<MainData, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(MainData)
    DLOG_SWITCH(MainData)
public:
    enum class GameState {
        TapToStartWindow = 0,
        PlayingAnimation = 1,
        PlayingGame = 2,
        LevelComplete = 3,
        LevelFail = 4,
        RewardRecieved = 5,
        HoldInput = 6,
    };
    enum class RewardType { Level = 0, MiniGame = 1, Offline = 2 };

    bool clearPrefsStoreOnStart = false;  // designer: wipe the game's keys at start-up
    double money = 0;                     // loaded from "money"
    bool isMoneyChanged = true;           // changed since the last notification; the first frame notifies
    int currentLevel = 0;                 // 0-based, shown as currentLevel + 1; loaded from "currentLevel"
    float baseLevelReward = 600;
    float nextLevelRewardPercent = 0.1f;  // growth of the level reward per level number
    float baseMiniGameReward = 600;
    float nextMiniGameRewardPercent = 0.1f;
    float interStartDelay = 30;     // seconds before the first interstitial
    float interIntervalDelay = 60;  // seconds between interstitials
    float afterRewardDelay = 30;    // seconds after a rewarded advert
    int pastCloseTime = 0;          // stored close time, Unix seconds
    int nowTime = 0;                // Unix seconds taken by the offline check
    int timeToReward = 0;           // seconds of absence to reward
    double ips = 0;                 // income per second
    float offlineIncomeMul = 1;
    bool isVibration = true;  // loaded by GameManager
    bool isSound = true;      // loaded by GameManager, stored under "isSound"
    GameState gameState = GameState::TapToStartWindow;
    bool startWithMoney = false;  // designer: first-run money 8000 instead of 200
    int netUpgradeLevel = 0;
    int earningUpgradeLevel = 0;
    int speedUpgradeLevel = 0;
    int maxNetUpgradeLevel = 10;
    int maxEarningUpgradeLevel = 10;
    int maxSpeedUpgradeLevel = 10;

    // The highest level index: its shown number (+1) is still an int. Stored indices are read
    // into 0..kMaxLevelIndex - 1, so a run can always advance once; advancing saturates.
    static constexpr int kMaxLevelIndex = 2147483647 - 1;
    static int ClampLevelIndex(long long index) {
        return index < 0 ? 0 : index > kMaxLevelIndex ? kMaxLevelIndex : static_cast<int>(index);
    }
    static int ClampStoredLevelIndex(long long index) { return index >= kMaxLevelIndex ? kMaxLevelIndex - 1 : ClampLevelIndex(index); }
    // The index after `index`, saturating at kMaxLevelIndex.
    static int NextLevelIndex(int index) { return ClampLevelIndex(static_cast<long long>(index) + 1); }

    // Singleton: runs once on the stored instance (the loading of the stored values).
    void Initialize();

    void AddMoney(double _value);
    bool IsPlaying() const { return gameState == GameState::PlayingAnimation || gameState == GameState::PlayingGame; }
    float netEffect() const { return NetEffectAt(netUpgradeLevel); }
    float moveEffect() const { return MoveEffectAt(speedUpgradeLevel); }
    static float NetEffectAt(int level) { return static_cast<float>(level) * 0.5f + 0.5f; }
    static float MoveEffectAt(int level) { return static_cast<float>(level) * 0.1f + 1.6f; }
    float earningEffect() const { return static_cast<float>(earningUpgradeLevel + 1) * 30.0f; }
    float GetEarningsValue() const { return static_cast<float>(earningUpgradeLevel + 1) * 30.0f; }
    void AddEarnings();

    double GetLevelRewardValue() const;
    double GetMiniGameRewardValue() const;
    // Caps timeToReward at 5 hours and stores "CloseTime" = 0.
    double GetOfflineRewardValue();
    double GetRewardText(RewardType _rewardType);

    // Plain: pays now and tells GameManager. Tripled: asks ShowAds for a rewarded advert and
    // pays (at the level number then in force) only if it reports success.
    void TryAddLevelReward(bool isX3);
    void TryAddMinigameReward(bool isX3);
    void IncreaceLevel();
    void OpenOfflinePanel();
    void CalculateIdleIncome() {}
    void CheatMoney();

    // Deletes the game's keys (upgrade levels and vibration stay); the typed caches keep their values.
    static void ClearGamePP();
    // {"Level Number": currentLevel + 1} for event parameters.
    static std::map<std::string, int> GetStandartParameters();

    // Invoked at most once per frame, after money changed.
    CallbackList& OnMoneyChangeEvent();

    void OnUpdate() override;

    static void Describe(engine::TypeBuilder<MainData>& t);

private:
    void AddReward(RewardType rewardType, float _multi);
    // AddReward's payment of an amount already worked out.
    void PayReward(RewardType rewardType, float _multi, double amount);
    static int LoadUpgradeLevel(const char* key, int maxLevel);
    double GetCurrentIPS() const { return 0; }
    static engine::Routine OfflineCheck(MainData* self);

    bool _isOnMoneyChangeEventInited = false;
    CallbackList _onMoneyChangeEvent;
};
