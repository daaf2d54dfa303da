#pragma once
// Paces interstitial adverts by the three delays of MainData: the first request after
// interStartDelay, later ones after interIntervalDelay, and after a rewarded advert the
// start delay again and then afterRewardDelay. While a request waits to be shown, pacing stops.
#include "engine/core/TypeInfo.h"
#include "game/core/Singleton.h"

class AdsTimer : public Singleton<AdsTimer, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(AdsTimer)
public:
    float timer = 0;  // seconds since the last pacing event
    bool isFirstAdRequsted = false;
    bool isRequestedInterstitialAd = false;
    bool isAfterReward = false;
    float rewardAdsTimer = 0;  // no behaviour
    bool isRequestedRewardAd = false;  // no behaviour

    void Initialize() {}
    void OnUpdate() override;

    void RequestInterstitialAd();
    void InterstitialAdShowed();
    void RewardAdShowed();

    static void Describe(engine::TypeBuilder<AdsTimer>& t);

private:
    void LogFlag() const;
};
