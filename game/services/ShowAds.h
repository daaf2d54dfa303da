#pragma once
// The one entry point for adverts. No advert network is attached: rewarded requests are
// recorded and never answered, so whatever waits for a watched advert is not paid.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

class ShowAds : public Singleton<ShowAds, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(ShowAds)
    DLOG_SWITCH(ShowAds)
public:
    // Callbacks of every rewarded request so far, in request order; they only grow.
    std::vector<std::function<void()>> successCallback;
    std::vector<std::function<void()>> failureCallback;

    void Initialize();

    // Records the callbacks; nothing is shown and neither callback runs.
    void ShowRewardAd(std::function<void()> _successCallback, const std::string& _placementName,
                      std::function<void()> _failureCallback = {});
    // No advert is ever ready.
    bool IsRewardAdsReady();
};
