/*
 * Writes each call as one event on the "social" sink and keeps the initialised flag, which an
 * engine reset clears.
 */
#include "game/services/SocialSdk.h"

#include "engine/core/ResetRegistry.h"
#include "engine/platform/events/EventSink.h"

namespace {
const engine::EventSink& Sink() {
    static const engine::EventSink sink("social");
    return sink;
}
}  // namespace

struct SocialSdkReset {
    static void Run() { SocialSdk::initialized_ = false; }
};
ENGINE_ON_RESET({ SocialSdkReset::Run(); });

void SocialSdk::Init(const std::function<void()>& onInitialized) {
    initialized_ = true;
    Sink().Send("sdk", "initialize");
    // Runs last, so the callback already finds IsInitialized() true and its own events follow
    // "initialize".
    if (onInitialized) onInitialized();
}

void SocialSdk::ActivateApp() { Sink().Send("sdk", "activate_app"); }

void SocialSdk::LogAppEvent(std::string_view name) { Sink().Send("app_event", name); }
