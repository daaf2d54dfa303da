/*
 * Routes rewarded requests to the one shared provider and turns its answer into an event, a
 * resumed game and the caller's callback. ShowRewardAd and the bonus hook set by Initialize both
 * end in RequestRewarded. The provider and the pause state are file-level statics, so they belong
 * to no ShowAds instance, and an engine reset clears them. Interstitial calls never reach the
 * provider.
 */
#include "game/services/ShowAds.h"

#include "engine/app/App.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/Time.h"
#include "engine/platform/events/EventSink.h"
#include "game/rewards/BonusController.h"
#include "game/services/AdsTimer.h"
#include "game/services/NoVideoNotice.h"
#include "game/services/TestAdProvider.h"

ENGINE_REGISTER_SCRIPT(ShowAds)

namespace {
std::shared_ptr<AdProvider> g_provider;

const engine::EventSink& Sink() {
    static const engine::EventSink sink("ads");
    return sink;
}

// An advert on screen pauses the game as the app going to the background does: scripts hear
// OnAppPause, and game time stands still (so routines, animations and bonus timers wait) until
// it closes. The advert itself counts in unscaled time.
bool g_advertPause = false;
float g_scaleBeforeAdvert = 1;

// The guard keeps a second call from saving the stopped scale: in a game running at 0.5 the first
// call saves 0.5 and sets 0; saving again would store 0, and the game would stay frozen after the
// advert.
void BeginAdvertPause() {
    if (g_advertPause) return;
    g_advertPause = true;
    g_scaleBeforeAdvert = engine::Time::timeScale();
    engine::Time::SetTimeScale(0);
    engine::Engine::Current().PostPause(true);
}

// Also runs for an advert that was never shown, whose answer comes before any pause began; the
// flag then makes it a no-op. The scale is restored before scripts hear the resume.
void EndAdvertPause() {
    if (!g_advertPause) return;
    g_advertPause = false;
    if (!engine::Engine::HasCurrent()) return;  // the engine is being torn down
    engine::Time::SetTimeScale(g_scaleBeforeAdvert);
    engine::Engine::Current().PostPause(false);
}
}  // namespace
ENGINE_ON_RESET({
    g_provider.reset();
    g_advertPause = false;
    g_scaleBeforeAdvert = 1;
});

void ShowAds::SetProvider(std::shared_ptr<AdProvider> provider) { g_provider = std::move(provider); }
AdProvider* ShowAds::Provider() { return g_provider.get(); }
bool ShowAds::IsShowingAdvert() { return g_provider && g_provider->IsShowing(); }

void ShowAds::InstallHooks(engine::AppHooks& hooks) {
    hooks.onConfigured.push_back([](engine::Engine&, const engine::CommandLine& cl) {
        if (cl.ads == "test") {
            SetProvider(std::make_shared<TestAdProvider>());
            engine::Log::Info("adverts: the test provider is attached (rewarded adverts only)");
        }
    });
}

void ShowAds::Initialize() {
    DLOG_ENABLED();
    // Every reward feature's advert hook goes through this gateway and its provider.
    BonusController::rewardAdProvider = [](BonusController::AdResult done, const std::string& placement) {
        // The instance is looked up at each request, so the hook holds no pointer that could
        // dangle; with no instance the request is dropped and done never runs.
        if (ShowAds* ads = ShowAds::Instance()) ads->RequestRewarded(placement, std::move(done));
    };
}

bool ShowAds::IsRewardedAvailable(const std::string& placement) {
    if (g_provider && g_provider->IsRewardedReady()) return true;
    Sink().Send("rewarded", placement, g_provider ? "not_ready" : "no_provider");
    NoVideoNotice::Show();
    return false;
}

void ShowAds::RequestRewarded(const std::string& placement, std::function<void(bool)> done) {
    AdProvider* provider = g_provider.get();
    if (!provider) {
        Sink().Send("rewarded", placement, "no_provider");
        NoVideoNotice::Show();
        return;
    }
    if (!provider->IsRewardedReady()) {
        Sink().Send("rewarded", placement, "not_ready");
        NoVideoNotice::Show();
        if (done) done(false);
        return;
    }
    Sink().Send("rewarded", placement, "requested");
    provider->ShowRewarded(placement, [placement, done = std::move(done)](bool watched) {
        // Ends the pause first, so done runs with the game's own time scale back and may request
        // another advert, which then starts a pause of its own.
        EndAdvertPause();
        Sink().Send("rewarded", placement, watched ? "watched" : "closed");
        if (watched)
            if (AdsTimer* timer = AdsTimer::Instance()) timer->RewardAdShowed();
        if (done) done(watched);
    });
    // An advert that could not be shown has answered already.
    if (provider->IsShowing()) BeginAdvertPause();
}

void ShowAds::ShowRewardAd(std::function<void()> _successCallback, const std::string& _placementName,
                           std::function<void()> _failureCallback) {
    DLOG("ShowRewardAd " + _placementName);
    // Copies go into the lists before the originals are moved into the lambda below; moved first,
    // they would be stored empty. Only the failure list skips empty callbacks, so the indexes of
    // the two lists need not match.
    successCallback.push_back(_successCallback);
    if (_failureCallback) failureCallback.push_back(_failureCallback);
    RequestRewarded(_placementName, [success = std::move(_successCallback), failure = std::move(_failureCallback)](bool watched) {
        if (watched) {
            if (success) success();
        } else if (failure) {
            failure();
        }
    });
}

// Only asks: unlike IsRewardedAvailable, a refusal here sends no event and shows no notice.
bool ShowAds::IsRewardAdsReady() {
    const bool ready = g_provider && g_provider->IsRewardedReady();
    DLOG("IsRewardAdsReady {0}", ready ? "true" : "false");
    return ready;
}

void ShowAds::ShowInterstitialAd() {
    DLOG("ShowInterstitialAd");
    Sink().Send("interstitial", "interstitial", "not_ready");
}

bool ShowAds::InterstitialAdsIsReady() {
    DLOG("InterstitialAdsIsReady");
    return false;
}
