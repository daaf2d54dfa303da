#include "game/services/ShowAds.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(ShowAds)

void ShowAds::Initialize() { DLOG_ENABLED(); }

void ShowAds::ShowRewardAd(std::function<void()> _successCallback, const std::string& _placementName,
                           std::function<void()> _failureCallback) {
    DLOG("ShowRewardAd " + _placementName);
    successCallback.push_back(std::move(_successCallback));
    if (_failureCallback) failureCallback.push_back(std::move(_failureCallback));
}

bool ShowAds::IsRewardAdsReady() {
    DLOG("IsRewardAdsReady false");
    return false;
}
