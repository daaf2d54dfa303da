/*
 * Checks that the background script and the Image on its node share one material. At start-up the
 * script takes the image's material, SetMaterial replaces it on both, and SetColor writes the
 * corner colours into the material itself. Without a material SetColor only warns.
 */
#include <memory>

#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "game/fx/BackgroundScript.h"
#include "support/TestEngine.h"

namespace {

class BackgroundScriptTest : public testing_support::EngineTest {
protected:
    engine::Material* NewMaterial() { return engine::AssetDatabase::Current().Adopt(std::make_unique<engine::Material>("UI/Gradient")); }
};

TEST_F(BackgroundScriptTest, TakesItsImagesMaterialAndPutsEachNewOneOnTheImage) {
    engine::Material* start = NewMaterial();
    engine::Material* next = NewMaterial();
    auto node = std::make_unique<engine::Node>("Background");
    auto* image = node->AddScript<engine::Image>();
    image->material = engine::Ref<engine::Asset>(start);
    auto* bg = node->AddScript<BackgroundScript>();
    // The node joins the scene fully built, because the script reads the image's material when it
    // starts up.
    eng->AddToScene(std::move(node), scene);
    EXPECT_EQ(bg->material.get(), start);

    bg->SetMaterial(engine::Ref<engine::Material>(next));
    EXPECT_EQ(bg->material.get(), next);
    EXPECT_EQ(image->material.get(), next);

    // Corners in place, on the material itself: every user sees them.
    const engine::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    // The first colour goes to both top corners and the second to both bottom ones, giving a
    // vertical gradient.
    bg->SetColor(red, blue);
    EXPECT_EQ(next->GetColor("_TopLeftColor"), red);
    EXPECT_EQ(next->GetColor("_TopRightColor"), red);
    EXPECT_EQ(next->GetColor("_BottomLeftColor"), blue);
    EXPECT_EQ(next->GetColor("_BottomRightColor"), blue);
}

TEST_F(BackgroundScriptTest, SetColorWithoutAMaterialIsReportedAndSkipped) {
    auto* bg = AddNode("Background")->AddScript<BackgroundScript>();
    // After a full frame the script still has no material, since its node has no Image to take one
    // from.
    Frames(1);
    bg->SetColor({1, 0, 0, 1}, {0, 0, 1, 1});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "SetColor before any material is known")) << log.Dump();
    EXPECT_FALSE(bg->material);
}

}  // namespace
