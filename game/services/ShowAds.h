#pragma once
// The one entry point for adverts. It holds at most one advert provider: none by default, and
// then no advert is ever ready and rewarded requests are recorded and never answered (a press
// shows "NO VIDEO AVAILABLE" so it is not met with nothing). `--ads test` attaches the test
// provider. The reward features' own advert hooks (BonusController::rewardAdProvider) go through
// the same provider. Every request and outcome is an event (sink "ads") with its placement.
// While an advert is on screen the game is paused as on an app pause (OnAppPause, and game time
// stands still) until it closes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"
#include "game/services/AdProvider.h"

namespace engine {
struct AppHooks;
}

class ShowAds : public Singleton<ShowAds, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(ShowAds)
    DLOG_SWITCH(ShowAds)
public:
    // Callbacks of every rewarded request so far, in request order; they only grow.
    std::vector<std::function<void()>> successCallback;
    std::vector<std::function<void()>> failureCallback;

    void Initialize();

    // Shows a rewarded advert when the provider has one: watched, the success callback runs once;
    // closed or not ready, the failure callback (if given) runs once. With no provider neither runs.
    void ShowRewardAd(std::function<void()> _successCallback, const std::string& _placementName,
                      std::function<void()> _failureCallback = {});
    bool IsRewardAdsReady();
    // No provider serves interstitials: recorded and logged only.
    void ShowInterstitialAd();
    bool InterstitialAdsIsReady();

    // Whether a rewarded advert can be shown now. When none can, the refusal is recorded and
    // "NO VIDEO AVAILABLE" shows, so a press that asks first and then changes nothing is never
    // met with nothing either.
    bool IsRewardedAvailable(const std::string& placement);

    // The reward features' hook: done(true) once when watched, done(false) once when it cannot
    // be shown or was closed; with no provider it never answers.
    void RequestRewarded(const std::string& placement, std::function<void(bool)> done);

    // The provider; none detaches.
    static void SetProvider(std::shared_ptr<AdProvider> provider);
    static AdProvider* Provider();
    // An advert covers the screen now.
    static bool IsShowingAdvert();
    // `--ads none|test`.
    static void InstallHooks(engine::AppHooks& hooks);
};
