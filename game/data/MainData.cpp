/*
 * Loads the player's progress when the singleton is initialised, then changes it through rewards,
 * earnings and level steps. Payments end in AddMoney, which stores the balance and raises
 * isMoneyChanged; OnUpdate turns that flag into one notification. A reward runs from a TryAdd
 * call, at once or after an advert, through AddReward, which works out the amount, to PayReward.
 * The offline check is a routine that leaves its figures in fields for GetOfflineRewardValue to
 * read later.
 */
#include "game/data/MainData.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/content/ScriptType.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/data/CacheUtil.h"
#include "game/data/PrefsStore.h"
#include "game/flow/GameManager.h"
#include "game/rewards/BonusController.h"
#include "game/services/ShowAds.h"
#include "game/ui/UIManager.h"

ENGINE_REGISTER_SCRIPT(MainData)

// Rewards and delays have sound ranges: a reward of 1e30 would make money infinite, a negative one takes it away.
void MainData::Describe(engine::TypeBuilder<MainData>& t) {
    t.Field("clearPrefsStoreOnStart", &MainData::clearPrefsStoreOnStart);
    t.Field("baseLevelReward", &MainData::baseLevelReward).Range(0, 1e9);
    t.Field("nextLevelRewardPercent", &MainData::nextLevelRewardPercent).Range(0, 100);
    t.Field("baseMiniGameReward", &MainData::baseMiniGameReward).Range(0, 1e9);
    t.Field("nextMiniGameRewardPercent", &MainData::nextMiniGameRewardPercent).Range(0, 100);
    t.Field("interStartDelay", &MainData::interStartDelay).Range(0, 86400);
    t.Field("interIntervalDelay", &MainData::interIntervalDelay).Range(0, 86400);
    t.Field("afterRewardDelay", &MainData::afterRewardDelay).Range(0, 86400);
    t.Field("offlineIncomeMul", &MainData::offlineIncomeMul).Range(0, 1000);
    t.Field("startWithMoney", &MainData::startWithMoney);
    t.Field("maxNetUpgradeLevel", &MainData::maxNetUpgradeLevel).Range(0, 1000);
    t.Field("maxEarningUpgradeLevel", &MainData::maxEarningUpgradeLevel).Range(0, 1000);
    t.Field("maxSpeedUpgradeLevel", &MainData::maxSpeedUpgradeLevel).Range(0, 1000);
    t.Op("TryAddLevelReward", &MainData::TryAddLevelReward);
    t.Op("TryAddMinigameReward", &MainData::TryAddMinigameReward);
    t.Op("IncreaceLevel", &MainData::IncreaceLevel);
    t.Op("OpenOfflinePanel", &MainData::OpenOfflinePanel);
    t.Op("AddEarnings", &MainData::AddEarnings);
    t.Op("CheatMoney", &MainData::CheatMoney);
}

void MainData::Initialize() {
    DLOG_ENABLED();
    // The wipe has to come before the reads below: CacheUtil keeps the first value it reads, so
    // keys deleted afterwards would still show their old values in this run.
    if (clearPrefsStoreOnStart) {
        engine::Log::Error("Caution! Player Prefs Cleared!");
        ClearGamePP();
    }
    if (PrefsStore::IsShowPrefsStore) DLog::D<MainData>("PrefsStore.DebugEnabled", engine::Color(1, 0, 0, 1));
    // The defaults must stay doubles. Int literals would pick the int overload, which uses another
    // map and calls GetInt on a key that AddMoney writes as text.
    money = CacheUtil::Get("money", startWithMoney ? 8000.0 : 200.0);
    currentLevel = CacheUtil::Get("currentLevel", 0);
    // A stored -3 becomes 0 and 2147483647 becomes 2147483645. Only the field is corrected here;
    // the store keeps its number until IncreaceLevel writes.
    if (int sound = ClampStoredLevelIndex(currentLevel); sound != currentLevel) {
        engine::Log::WarningF("MainData: the stored level number under 'currentLevel' ({}) is out of range; using {}", currentLevel, sound);
        currentLevel = sound;
    }
    netUpgradeLevel = LoadUpgradeLevel("netUpgradeLevel", maxNetUpgradeLevel);
    earningUpgradeLevel = LoadUpgradeLevel("earningUpgradeLevel", maxEarningUpgradeLevel);
    speedUpgradeLevel = LoadUpgradeLevel("speedUpgradeLevel", maxSpeedUpgradeLevel);
}

// A purchase stops at the cap minus one, so a stored level outside [0, cap - 1] is damage (or a
// lowered cap): it is clamped for the run and left in the store until the next purchase.
int MainData::LoadUpgradeLevel(const char* key, int maxLevel) {
    const int stored = CacheUtil::Get(key, 0);
    // With a cap of 10 the highest level is 9, so a stored 12 loads as 9. The max keeps a cap of 0
    // from giving -1, since std::clamp needs its low bound not above its high one.
    const int highest = std::max(maxLevel - 1, 0);
    const int level = std::clamp(stored, 0, highest);
    if (level != stored)
        engine::Log::Warning(
            fmt::format("MainData: the stored level {} under '{}' is outside 0..{}; using {}", stored, key, highest, level));
    return level;
}

void MainData::AddMoney(double _value) {
    // A sum that overflows to infinity could not be stored and read back: the balance stays.
    const double sum = money + _value;
    // A refused sum still goes through the store write and the notification below, with the old
    // balance. Negative amounts are accepted and nothing here stops the balance at zero.
    if (std::isfinite(sum)) money = sum;
    CacheUtil::Set("money", money);
    isMoneyChanged = true;
}

// At earning level 2 this pays (2 + 1) * 30 = 90.
void MainData::AddEarnings() { AddMoney(GetEarningsValue()); }

// Computed in single precision, then widened.
double MainData::GetLevelRewardValue() const {
    // Growth is linear, not compounded: at level index 3 with the default fields, 600 * (0.1 * 3 +
    // 1) = 780.
    float reward = baseLevelReward * (nextLevelRewardPercent * static_cast<float>(currentLevel) + 1.0f);
    return static_cast<double>(reward);
}

double MainData::GetMiniGameRewardValue() const {
    float reward = baseMiniGameReward * (nextMiniGameRewardPercent * static_cast<float>(currentLevel) + 1.0f);
    return static_cast<double>(reward);
}

double MainData::GetOfflineRewardValue() {
    DLOG("GetOfflineRewardValue");
    // Asking for the amount also uses up the stored absence: with the close time at 0, a later
    // OfflineCheck does not open the panel.
    pastCloseTime = 0;
    CacheUtil::Set("CloseTime", 0);
    // An absence of 20000 seconds counts as 18000. The capped value stays in the field, so
    // GetRewardText followed by AddReward works from the same number of seconds.
    if (timeToReward >= 18001) timeToReward = 18000;
    return ips * static_cast<double>(timeToReward) * static_cast<double>(offlineIncomeMul);
}

double MainData::GetRewardText(RewardType _rewardType) {
    switch (_rewardType) {
        case RewardType::Level:
            return GetLevelRewardValue();
        case RewardType::MiniGame:
            return GetMiniGameRewardValue();
        case RewardType::Offline:
            // Unlike the other two cases this one changes state, so showing the text already
            // clears the close time.
            return GetOfflineRewardValue();
    }
    return 0;
}

void MainData::AddReward(RewardType rewardType, float _multi) {
    double amount = 0;
    switch (rewardType) {
        case RewardType::Level:
            amount = static_cast<double>(_multi) * GetLevelRewardValue();
            break;
        case RewardType::MiniGame:
            amount = static_cast<double>(_multi) * GetMiniGameRewardValue();
            break;
        case RewardType::Offline:
            amount = GetOfflineRewardValue() * static_cast<double>(_multi);
            break;
    }
    // The amount is fixed before PayReward runs, so the log line and the payment use the same
    // figure.
    PayReward(rewardType, _multi, amount);
}

void MainData::PayReward(RewardType rewardType, float _multi, double amount) {
    DLOG("MainData.GetReward({0},{1},money:{2}", static_cast<int>(rewardType), _multi, amount);
    AddMoney(amount);
    if (rewardType == RewardType::Offline)
        if (UIManager* ui = UIManager::Instance()) ui->HideOfflineBonusPanel();
}

void MainData::TryAddLevelReward(bool isX3) {
    DLOG("TryAddLevelReward {0}", isX3);
    if (!isX3) {
        DLOG("RewardRecieved {0}", false);
        // Paid before GameManager hears of it, so the amount rests on the level number from before
        // its reaction.
        AddReward(RewardType::Level, 1);
        if (GameManager* gm = GameManager::Instance()) gm->OnEvent_LevelRewardRecieved();
        return;
    }
    ShowAds* ads = ShowAds::Instance();
    // Without an advert service the tripled claim pays nothing and GameManager is not told.
    if (!ads) return;
    // The amount is computed when the advert reports a watched end, from the level number then
    // in force (the claim raises it right after the request). The callback holds a reference
    // that knows when this MainData is gone.
    engine::Ref<MainData> self(this);
    ads->ShowRewardAd(
        [self] {
            // The advert may end after this object is destroyed; the reference then tests false
            // and nothing is paid.
            if (!self) return;
            DLOG("RewardRecieved {0}", true);
            self->AddReward(RewardType::Level, 3);
            if (GameManager* gm = GameManager::Instance()) gm->OnEvent_LevelRewardRecieved();
        },
        "level_reward_x3", {});
}

void MainData::TryAddMinigameReward(bool isX3) {
    DLOG("TryAddMinigameReward {0}", isX3);
    if (!isX3) {
        DLOG("RewardRecieved {0}", false);
        // Same payment path as the level reward, but GameManager gets no event for a mini-game.
        AddReward(RewardType::MiniGame, 1);
        return;
    }
    ShowAds* ads = ShowAds::Instance();
    if (!ads) return;
    engine::Ref<MainData> self(this);
    ads->ShowRewardAd(
        [self] {
            if (!self) return;
            DLOG("RewardRecieved {0}", true);
            // The factor applies to the whole reward: at level index 0 with the default fields, 3
            // * 600 = 1800.
            self->AddReward(RewardType::MiniGame, 3);
        },
        "level_reward_x3", {});
}

void MainData::IncreaceLevel() {
    // At the highest index the number stays put, and it is still stored and shown again.
    currentLevel = NextLevelIndex(currentLevel);
    CacheUtil::Set("currentLevel", currentLevel);
    if (UIManager* ui = UIManager::Instance()) ui->UpdateCurrentLevel(currentLevel);
}

void MainData::OpenOfflinePanel() {
    DLOG("OpenOfflinePanel");
    engine::StartRoutine(*this, OfflineCheck(this));
}

engine::Routine MainData::OfflineCheck(MainData* self) {
    // Read straight from PrefsStore: a value cached by CacheUtil would hide any change made to the
    // store behind it.
    if (PrefsStore::HasKey("CloseTime")) {
        self->pastCloseTime = PrefsStore::GetInt("CloseTime");
    } else {
        CacheUtil::Set("CloseTime", 0);
        self->pastCloseTime = 0;
    }
    // Taken before the wait, so the 0.4 seconds do not count as absence.
    self->nowTime = static_cast<int>(engine::Clock::UnixSeconds());
    // Owned by this script: the routine ends with it, so self stays valid across the wait.
    co_await engine::WaitSeconds(0.4f);
    self->ips = self->GetCurrentIPS();
    // A close time of 0 means none is recorded; without this test the whole Unix time would count
    // as absence.
    if (self->ips != 0 && self->pastCloseTime != 0) {
        self->timeToReward = self->nowTime - self->pastCloseTime;
        // Exactly 120 seconds is still too short. A clock set back gives a negative absence, which
        // also fails the test.
        if (self->timeToReward > 120)
            if (GameManager* gm = GameManager::Instance()) gm->OnEvent_OpenOfflineBonusPanel();
    }
}

void MainData::CheatMoney() { AddMoney(100000); }

void MainData::ClearGamePP() {
    engine::Log::Info("Game PP Cleared");
    for (const char* key : {"CloseTime", "currentLevel", "money", "lastExitTime", "level", "freeSpinsCount", "currentGiftId"})
        PrefsStore::DeleteKey(key);
    // This method is static and can be called with no engine running, when there is no scene to
    // search.
    if (engine::Engine::HasCurrent())
        if (auto* bonuses = engine::Engine::Current().FindFirstOfType<BonusController>()) bonuses->DeletePP();
}

std::map<std::string, int> MainData::GetStandartParameters() {
    MainData* d = Instance();
    // With no MainData in the scene the result is 1, the same as for the first level.
    return {{"Level Number", (d ? d->currentLevel : 0) + 1}};
}

CallbackList& MainData::OnMoneyChangeEvent() {
    _isOnMoneyChangeEventInited = true;
    return _onMoneyChangeEvent;
}

void MainData::OnUpdate() {
    if (!isMoneyChanged) return;
    // Cleared before the callbacks run, so a callback that calls AddMoney raises the flag again
    // and is notified on the next update. Clearing it afterwards would lose that change. Several
    // payments between two updates give one call.
    isMoneyChanged = false;
    OnMoneyChangeEvent().Invoke();
}
