#pragma once
// Loads the flow test scene (camera, managers, a catalogue of three level templates) and
// turns on the debug lines the tests read the screens from.
#include "FlowTestScripts.h"
#include "engine/render/Camera.h"
#include "game/data/MainData.h"
#include "game/flow/EditorDatabase.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/MiniGamesController.h"
#include "game/fx/CameraMover.h"
#include "game/fx/LevelCompleteExplosion.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/ShowAds.h"
#include "game/services/SocialEvents.h"
#include "game/ui/UIManager.h"
#include "support/TestEngine.h"

class FlowSceneTest : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("tests/fixtures/flow"); }

    void SetUp() override {
        EngineTest::SetUp();
        engine::SceneLoader::InstallProject();
    }

    // Debug switches are reset with each engine, so they are set again after every restart.
    static void WatchScreens() {
        UIManager::isDebug = true;
        AnalyticsEvents::isDebug = true;
        SocialEvents::isDebug = true;
        LevelCompleteExplosion::isDebug = true;
        GameManager::isDebug = true;
    }

    // The program starting: the scene loads and its scripts are created before the first frame.
    void Launch() {
        WatchScreens();
        eng->LoadScene(0);
        scene = eng->activeScene();  // the scene made by the base fixture is gone
    }

    // A new process on the same save directory.
    void RestartProgram() {
        eng.reset();
        engine::SettingsStore::ResetCurrent();
        engine::SettingsStore::OpenCurrent(saveDir);
        eng = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = dt});
        scene = &eng->CreateScene("Test", 0);
        engine::SceneLoader::InstallProject();
        Launch();
    }

    void Seconds(double s) { Frames(static_cast<int>(s / dt + 0.5)); }

    static GameManager& GM() { return *GameManager::Instance(); }
    static MainData& Data() { return *MainData::Instance(); }
    static Level* CurrentLevel() { return LevelManager::Instance()->currentLevel.get(); }
    static FlowTestMinigame* Running() {
        Level* level = CurrentLevel();
        if (!level || !level->miniGamesController) return nullptr;
        return dynamic_cast<FlowTestMinigame*>(level->miniGamesController->currentMinigame());
    }
    // The "<Class>: text" part of a debug line.
    bool Saw(const std::string& cls, const std::string& text) const { return log.Contains(cls + ": " + text + "<"); }
    int Count(const std::string& cls, const std::string& text) const { return log.Count(cls + ": " + text + "<"); }
};
