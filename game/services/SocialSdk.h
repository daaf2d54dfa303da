#pragma once
// The social network's app-event client: an initialised flag, initialisation with a completion
// callback, app activation and named app events (no value, no parameters), each written to the
// event log (sink "social").
#include <functional>
#include <string_view>

class SocialSdk {
public:
    static bool IsInitialized() { return initialized_; }
    // Completes at once (the log needs no hand-shake); onInitialized then runs.
    static void Init(const std::function<void()>& onInitialized);
    static void ActivateApp();
    static void LogAppEvent(std::string_view name);

private:
    friend struct SocialSdkReset;
    static inline bool initialized_ = false;
};
