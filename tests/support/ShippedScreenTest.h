#pragma once
// The shipped content on an offscreen 540 x 960 screen. Frames run without drawing (the software
// GL driver is slow under the sanitizers) unless a test draws every frame; Draw() renders one
// frame and reads it back. TAPSTORY_SCREENS_DIR, when set, keeps the pictures a test names.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/Headless.h"
#include "engine/render/GlDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "support/TestEngine.h"

namespace testing_support {

class ShippedScreenTest : public EngineTest {
protected:
    static constexpr int W = 540, H = 960;

    explicit ShippedScreenTest(bool drawEveryFrame = false) : drawEveryFrame_(drawEveryFrame) {}
    std::string ContentRoot() const override { return SourcePath("content"); }

    void SetUp() override {
        EngineTest::SetUp();
        std::string why;
        if (!engine::Headless::Start(&why)) GTEST_SKIP() << "no offscreen GL context: " << why;
        eng->SetScreenSize(W, H);
        engine::GlDevice::SetSuspended(!drawEveryFrame_);
        if (const char* dir = std::getenv("TAPSTORY_SCREENS_DIR")) keepDir = dir;
    }
    void TearDown() override {
        engine::GlDevice::SetSuspended(false);
        EngineTest::TearDown();
        engine::Headless::Stop();
    }

    // One drawn frame's pixels (RGBA, rows from the bottom), kept as keepAs.png when asked.
    std::vector<uint8_t> Draw(const std::string& keepAs = "") {
        engine::GlDevice::SetSuspended(false);
        EXPECT_TRUE(engine::RenderSystem::Current()->RenderFrame());
        std::vector<uint8_t> px;
        EXPECT_TRUE(engine::GlDevice::ReadPixels(nullptr, 0, 0, W, H, px));
        if (!keepAs.empty()) Keep(keepAs);
        engine::GlDevice::SetSuspended(!drawEveryFrame_);
        return px;
    }
    // Keeps the last drawn frame as name.png in TAPSTORY_SCREENS_DIR, when that is set.
    void Keep(const std::string& name) {
        if (keepDir.empty()) return;
        std::filesystem::create_directories(keepDir);
        engine::Screenshot::Save((std::filesystem::path(keepDir) / (name + ".png")).string());
    }

    std::string keepDir;

private:
    bool drawEveryFrame_;
};

}  // namespace testing_support
