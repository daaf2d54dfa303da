// The shipped game draws each level's gradient background behind the 3D scene: where the set
// leaves the view open (the sky of an outdoor level) the picture shows the level's background
// material, not the camera's clear colour; switching the background canvas off shows that colour.
#include <gtest/gtest.h>

#include "engine/content/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/GlDevice.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "game/data/CacheUtil.h"
#include "game/fx/BackgroundScript.h"
#include "support/ShippedScreenTest.h"

namespace {

// Every frame is drawn: pixels are read from the last frame the game drew.
class LevelBackgroundTest : public testing_support::ShippedScreenTest {
protected:
    LevelBackgroundTest() : ShippedScreenTest(true) {}
    engine::Color Pixel(int x, int y) {
        std::vector<uint8_t> px;
        if (!engine::GlDevice::ReadPixels(nullptr, x, y, 1, 1, px)) return {-1, -1, -1, -1};
        return {engine::FromByte(px[0]), engine::FromByte(px[1]), engine::FromByte(px[2]), 1};
    }
    static bool Near(engine::Color a, engine::Color b, float tol) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }
};

TEST_F(LevelBackgroundTest, TheOutdoorLevelsSkyIsItsGradient) {
    CacheUtil::Set("currentLevel", 2);  // level 3: a park, open to the sky
    engine::SceneLoader::InstallProject();
    eng->LoadScene(0);
    Frames(3);
    BackgroundScript* bg = BackgroundScript::Instance();
    ASSERT_TRUE(bg && bg->material) << log.Dump();
    EXPECT_EQ(bg->material->assetPath, "materials/levels/background3.json");
    const engine::Color topLeft = bg->material->GetColor("_TopLeftColor");
    const engine::Color clear = engine::Camera::main()->backgroundColor;
    ASSERT_FALSE(Near(topLeft, clear, 0.05f)) << "the test needs a gradient unlike the clear colour";
    // The top-left corner, just below where the corner colour is pure.
    const engine::Color seen = Pixel(2, H - 3);
    EXPECT_TRUE(Near(seen, topLeft, 0.03f)) << seen.r << " " << seen.g << " " << seen.b;

    // Recoloured in place: the next frame shows the new corners.
    bg->SetColor({1, 0, 0, 1}, {0, 0, 1, 1});
    Frames(1);
    EXPECT_TRUE(Near(Pixel(2, H - 3), {1, 0, 0, 1}, 0.03f));

    bg->node().GetScriptInParent<engine::Canvas>()->SetEnabled(false);
    Frames(1);
    EXPECT_TRUE(Near(Pixel(2, H - 3), clear, 0.03f)) << "without the background canvas the clear colour shows";
}

}  // namespace
