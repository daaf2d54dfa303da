/*
 * Turns each client call into one event on the "analytics" sink and keeps an initialised flag,
 * which an engine reset clears.
 */
#include "game/services/AnalyticsSdk.h"

#include "engine/core/ResetRegistry.h"
#include "engine/platform/events/EventSink.h"

namespace {
const engine::EventSink& Sink() {
    static const engine::EventSink sink("analytics");
    return sink;
}
}  // namespace

// A friend of AnalyticsSdk, since the flag it clears is private.
struct AnalyticsSdkReset {
    static void Run() { AnalyticsSdk::initialized_ = false; }
};
ENGINE_ON_RESET({ AnalyticsSdkReset::Run(); });

void AnalyticsSdk::Initialize() {
    initialized_ = true;
    Sink().Send("sdk", "initialize");
}

std::string_view AnalyticsSdk::StatusName(Status s) {
    switch (s) {
        case Status::Start: return "start";
        case Status::Complete: return "complete";
        case Status::Fail: return "fail";
    }
    // Reached only by a value cast from outside the three enumerators.
    return "unknown";
}

void AnalyticsSdk::ProgressionEvent(Status status, std::string_view progression) { Sink().Send("progression", progression, StatusName(status)); }
