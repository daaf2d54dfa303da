#pragma once
// An advert network as the gateway (ShowAds) sees it. Everything runs on the main thread.
#include <functional>
#include <string>

class AdProvider {
public:
    virtual ~AdProvider() = default;
    virtual const char* Name() const = 0;
    virtual bool IsRewardedReady() const = 0;
    // Shows a rewarded advert for the placement; done(true) runs once when it was watched to the
    // end, done(false) once when it was closed early or could not be shown.
    virtual void ShowRewarded(const std::string& placement, std::function<void(bool watched)> done) = 0;
    // An advert is on screen now.
    virtual bool IsShowing() const = 0;
};
