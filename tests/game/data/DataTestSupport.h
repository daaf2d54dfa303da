#pragma once
// A fixture whose program can be restarted: the engine and the settings store are torn down
// and reopened on the same save directory, so class-level caches start empty again.
#include "support/TestEngine.h"

namespace game_data_testing {

class RestartableTest : public testing_support::EngineTest {
protected:
    void Restart() {
        eng.reset();
        engine::SettingsStore::ResetCurrent();
        engine::SettingsStore::OpenCurrent(saveDir);
        eng = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = dt});
        scene = &eng->CreateScene("Test", 0);
    }
    engine::SettingsStore& store() { return engine::SettingsStore::Current(); }
};

}  // namespace game_data_testing
