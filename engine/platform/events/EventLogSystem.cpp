// Writes the frame's events at the end of every frame, and nudges the collector on pause and
// lets it finish on quit.
#include "engine/core/Engine.h"
#include "engine/platform/events/EventLog.h"

namespace engine {
namespace {
class EventLogSystem : public System {
public:
    explicit EventLogSystem(Engine&) {}
    void RunPhase(Phase p) override {
        if (p == Phase::FrameEnd) EventLog::Flush();
    }
    void OnAppPause(bool paused) override {
        if (paused) EventLog::OnPause();
    }
    void OnAppQuit() override { EventLog::OnQuit(); }
};
}  // namespace
ENGINE_SYSTEM(EventLogSystem, 1010);
}  // namespace engine
