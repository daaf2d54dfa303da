// Commits the settings store once at the end of every frame, and on pause and quit,
// so a value set in a completed frame survives a crash of the process.
#include "engine/core/Engine.h"
#include "engine/platform/store/SettingsStore.h"

namespace engine {
namespace {
class SettingsStoreSystem : public System {
public:
    explicit SettingsStoreSystem(Engine&) {}
    void RunPhase(Phase p) override {
        if (p == Phase::FrameEnd) SettingsStore::CommitCurrent();
    }
    void OnAppPause(bool paused) override {
        if (paused) SettingsStore::CommitCurrent();
    }
    void OnAppQuit() override { SettingsStore::CommitCurrent(); }
};
}  // namespace
ENGINE_SYSTEM(SettingsStoreSystem, 1000);
}  // namespace engine
