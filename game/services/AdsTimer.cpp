/*
 * Decides when an interstitial advert is due and raises isRequestedInterstitialAd, without showing
 * anything itself. One timer serves all the delays and restarts at each request and each shown
 * advert. A raised request holds until InterstitialAdShowed or RewardAdShowed clears it.
 */
#include "game/services/AdsTimer.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/data/MainData.h"

ENGINE_REGISTER_SCRIPT(AdsTimer)

void AdsTimer::Describe(engine::TypeBuilder<AdsTimer>& t) {
    t.Field("timer", &AdsTimer::timer);
    t.Field("isFirstAdRequsted", &AdsTimer::isFirstAdRequsted);
    t.Field("isRequestedInterstitialAd", &AdsTimer::isRequestedInterstitialAd);
    t.Field("isAfterReward", &AdsTimer::isAfterReward);
    t.Field("rewardAdsTimer", &AdsTimer::rewardAdsTimer);
    t.Field("isRequestedRewardAd", &AdsTimer::isRequestedRewardAd);
}

void AdsTimer::LogFlag() const {
    engine::Log::InfoF("isRequestedInterstitialAd = {0} !!!!!!!!!!!!!!", isRequestedInterstitialAd ? "True" : "False");
}

void AdsTimer::OnUpdate() {
    // Returns before the timer advances, so time spent waiting for the advert does not count
    // toward the next delay.
    if (isRequestedInterstitialAd) return;
    MainData* data = MainData::Instance();
    if (!data) return;
    timer += engine::Time::deltaTime();
    if (timer > data->interStartDelay) {
        RequestInterstitialAd();
        isFirstAdRequsted = true;
        timer = 0;
        return;
    }
    if (isAfterReward) {
        if (timer > data->afterRewardDelay && isFirstAdRequsted) {
            isAfterReward = false;
            RequestInterstitialAd();
            timer = 0;
        }
        return;
    }
    if (timer > data->interIntervalDelay && isFirstAdRequsted) {
        RequestInterstitialAd();
        timer = 0;
    }
}

void AdsTimer::RequestInterstitialAd() {
    // Logged before the change, so the line shows the flag's previous value.
    LogFlag();
    isRequestedInterstitialAd = true;
    timer = 0;
}

void AdsTimer::InterstitialAdShowed() {
    LogFlag();
    isRequestedInterstitialAd = false;
    timer = 0;
}

void AdsTimer::RewardAdShowed() {
    LogFlag();
    // Clearing this blocks both later branches of OnUpdate until the start delay has passed again.
    isFirstAdRequsted = false;
    isRequestedInterstitialAd = false;
    isAfterReward = true;
    timer = 0;
}
