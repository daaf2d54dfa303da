#include "game/data/MainData.h"

ENGINE_REGISTER_SCRIPT(MainData)

void MainData::Describe(engine::TypeBuilder<MainData>& t) {
    t.Field("clearPrefsStoreOnStart", &MainData::clearPrefsStoreOnStart);
    t.Field("baseLevelReward", &MainData::baseLevelReward);
    t.Field("nextLevelRewardPercent", &MainData::nextLevelRewardPercent);
    t.Field("baseMiniGameReward", &MainData::baseMiniGameReward);
    t.Field("nextMiniGameRewardPercent", &MainData::nextMiniGameRewardPercent);
    t.Field("interStartDelay", &MainData::interStartDelay);
    t.Field("interIntervalDelay", &MainData::interIntervalDelay);
    t.Field("afterRewardDelay", &MainData::afterRewardDelay);
    t.Field("offlineIncomeMul", &MainData::offlineIncomeMul);
    t.Field("startWithMoney", &MainData::startWithMoney);
    t.Field("maxNetUpgradeLevel", &MainData::maxNetUpgradeLevel);
    t.Field("maxEarningUpgradeLevel", &MainData::maxEarningUpgradeLevel);
    t.Field("maxSpeedUpgradeLevel", &MainData::maxSpeedUpgradeLevel);
    t.Op("TryAddLevelReward", &MainData::TryAddLevelReward);
    t.Op("TryAddMinigameReward", &MainData::TryAddMinigameReward);
    t.Op("IncreaceLevel", &MainData::IncreaceLevel);
    t.Op("OpenOfflinePanel", &MainData::OpenOfflinePanel);
    t.Op("AddEarnings", &MainData::AddEarnings);
    t.Op("CheatMoney", &MainData::CheatMoney);
}

// Loading and rewards are being filled in; these keep the interface linkable meanwhile.
void MainData::Initialize() {}
void MainData::AddMoney(double _value) {
    money += _value;
    isMoneyChanged = true;
}
void MainData::AddEarnings() { AddMoney(GetEarningsValue()); }
double MainData::GetLevelRewardValue() const { return 0; }
double MainData::GetMiniGameRewardValue() const { return 0; }
double MainData::GetOfflineRewardValue() { return 0; }
double MainData::GetRewardText(RewardType) { return 0; }
void MainData::TryAddLevelReward(bool) {}
void MainData::TryAddMinigameReward(bool) {}
void MainData::IncreaceLevel() { currentLevel += 1; }
void MainData::OpenOfflinePanel() {}
void MainData::CheatMoney() { AddMoney(100000); }
void MainData::ClearGamePP() {}
std::map<std::string, int> MainData::GetStandartParameters() {
    MainData* d = Instance();
    return {{"Level Number", d ? d->currentLevel + 1 : 1}};
}
CallbackList& MainData::OnMoneyChangeEvent() {
    _isOnMoneyChangeEventInited = true;
    return _onMoneyChangeEvent;
}
void MainData::OnUpdate() {
    if (!isMoneyChanged) return;
    OnMoneyChangeEvent().Invoke();
    isMoneyChanged = false;
}
void MainData::AddReward(RewardType, float) {}
