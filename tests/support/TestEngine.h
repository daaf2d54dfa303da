/*
 * Gives a test its own engine over one empty scene, with save files and settings in a temporary
 * folder. Setup points the shared save directory, settings store and asset root at the test's
 * places before it builds the engine, and teardown takes the engine down before it resets the
 * store and the directory. Derived fixtures choose their content through ContentRoot and must run
 * the base SetUp before they touch eng or scene.
 */
#pragma once
// A fresh engine per test: fixed frame time, a temp save directory, quiet console.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/core/Log.h"
#include "engine/platform/savedir/SaveDir.h"
#include "engine/platform/store/SettingsStore.h"

namespace testing_support {

inline std::filesystem::path MakeTempDir(const std::string& tag) {
    auto base = std::filesystem::temp_directory_path() /
                ("tapstory-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(&tag) & 0xffffff));
    // A folder of the same name left by an earlier run is removed first, so the test starts
    // without old files.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    return base;
}

inline std::string SourcePath(const std::string& rel) { return std::string(TAPSTORY_SOURCE_DIR) + "/" + rel; }

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        saveDir = MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        engine::SaveDir::Set(saveDir);
        engine::SettingsStore::OpenCurrent(saveDir);
        engine::AssetDatabase::SetRoot(ContentRoot());
        eng = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = dt});
        scene = &eng->CreateScene("Test", 0);
    }
    void TearDown() override {
        eng.reset();
        engine::SettingsStore::ResetCurrent();
        engine::SaveDir::Reset();
        // With an error code the removal does not throw, so a folder that cannot be deleted does
        // not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(saveDir, ec);
    }
    // Override to point the asset database elsewhere (default: tests/fixtures).
    virtual std::string ContentRoot() const { return SourcePath("tests/fixtures"); }

    engine::Node* AddNode(const std::string& name, engine::Node* parent = nullptr) {
        auto n = std::make_unique<engine::Node>(name);
        if (parent) return parent->AddChild(std::move(n));
        return eng->AddToScene(std::move(n), scene);
    }
    void Frames(int n) { eng->RunFrames(n); }
    // A tap: press in one frame, release in the next.
    void Tap(engine::Vec2 p) {
        engine::Input::InjectPointerDown(p);
        eng->RunFrame();
        engine::Input::InjectPointerUp(p);
        eng->RunFrame();
    }

    // Read when SetUp builds the engine, so a fixture that wants another step must change it
    // before that.
    double dt = 1.0 / 60.0;
    std::filesystem::path saveDir;
    std::unique_ptr<engine::Engine> eng;
    engine::Scene* scene = nullptr;
    engine::LogCapture log;
};

}  // namespace testing_support
