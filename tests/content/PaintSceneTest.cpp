// The paint demo scene (project scene 2) played headless through injected pointer input: a
// stroke on the mug, a colour button, Save, and the written PNG read back at the painted place;
// the panel's name references found again on the file opened for authoring; and a picture,
// kept in TAPSTORY_SCREENS_DIR when set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/app/App.h"
#include "engine/app/Headless.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/GlDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "support/LevelPlayTest.h"
#include "tools/paint/PaintDemo.h"
#include "tools/paint/SpritePainter.h"

namespace {

constexpr int W = 540, H = 960;

class PaintSceneTest : public testing_support::LevelPlayTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }
    void SetUp() override {
        LevelPlayTest::SetUp();
        std::string why;
        if (!engine::Headless::Start(&why)) GTEST_SKIP() << "no offscreen GL context: " << why;
        started = true;
        eng->SetScreenSize(W, H);
        engine::SceneLoader::InstallProject();
        eng->LoadScene(2);
        Frames(2);
    }
    void TearDown() override {
        LevelPlayTest::TearDown();
        if (started) engine::Headless::Stop();
    }
    engine::Node* N(const std::string& path) const {
        const auto slash = path.find('/');
        engine::Node* root = eng->FindNode(path.substr(0, slash));
        return slash == std::string::npos ? root : root->Find(path.substr(slash + 1));
    }
    engine::Vec2 OnScreen(engine::Vec3 world) const {
        engine::Vec3 s = engine::Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // The canvas pixel under a screen point, through the mug's collider.
    std::optional<engine::Vec2> CanvasAt(engine::Vec2 screen) const {
        auto hit = engine::Physics::Raycast(engine::Camera::main()->ScreenPointToRay(screen), 200);
        if (!hit) return std::nullopt;
        return hit->textureCoord * 512.0f;
    }
    bool started = false;
};

TEST_F(PaintSceneTest, AStrokeOnTheMugIsSavedAsAPngWithItsColourInItsPlace) {
    // Pick blue, then draw a short horizontal stroke across the front of the mug.
    Click(*N("MainCanvas/UI/PaintPanel/Colors/BlueButton")->GetScript<engine::Button>());
    EXPECT_EQ(N("MainCanvas/UI/PaintPanel/Status")->GetScript<engine::Text>()->text, "Brush: Blue");
    const engine::Vec3 mug = N("Mug")->transform.position();
    const engine::Vec2 from = OnScreen(mug + engine::Vec3(-0.2f, 0.55f, -0.5f)), to = OnScreen(mug + engine::Vec3(0.2f, 0.55f, -0.5f));
    PressAt(from);
    for (int i = 1; i <= 20; ++i) {
        engine::Input::InjectPointerMove(from + (to - from) * (static_cast<float>(i) / 20.0f));
        Frames(1);
    }
    ReleaseAt(to);
    Frames(2);
    // The continuous bake keeps at most the newest brush as a node.
    EXPECT_LE(N("PaintRig/Container")->childCount(), 1);

    Click(*N("MainCanvas/UI/PaintPanel/Save/SaveButton")->GetScript<engine::Button>());
    Frames(2);
    const auto file = saveDir / "UserCanvas" / "CanvasTexture.png";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(N("MainCanvas/UI/PaintPanel/Status")->GetScript<engine::Text>()->text,
              "Saved UserCanvas/CanvasTexture.png");
    std::string why;
    auto png = engine::Texture::FromFile(file.string(), &why);
    ASSERT_TRUE(png) << why;
    EXPECT_EQ(png->width(), 512);
    const engine::Color blue = engine::ParseColor(engine::Json("#277da1"));
    const engine::Vec2 mid = (from + to) * 0.5f;
    auto at = CanvasAt(mid);
    ASSERT_TRUE(at);
    engine::Color got = png->GetPixel(static_cast<int>(at->x), static_cast<int>(at->y));
    EXPECT_NEAR(got.r, blue.r, 0.03f);
    EXPECT_NEAR(got.g, blue.g, 0.03f);
    EXPECT_NEAR(got.b, blue.b, 0.03f);
    // Far from the stroke the canvas is white.
    auto off = CanvasAt(OnScreen(mug + engine::Vec3(0, 0.15f, -0.5f)));
    ASSERT_TRUE(off);
    EXPECT_EQ(png->GetPixel(static_cast<int>(off->x), static_cast<int>(off->y)), engine::Color::White());
    // The picture went onto the preview's material too.
    auto* saved = engine::AssetDatabase::Current().Load<engine::Material>("materials/paint/saved.json");
    ASSERT_TRUE(saved->mainTexture);
    EXPECT_EQ(saved->mainTexture->width(), 512);
    EXPECT_EQ(N("MainCanvas/UI/SavedFrame/SavedImage")->GetScript<engine::RawImage>()->texture.get(), saved->mainTexture.get());

    // The masked image shows the stroke: its mask sprite is opaque where the paint is.
    auto* mask = N("MainCanvas/UI/MaskFrame/PaintMask")->GetScript<engine::Image>()->spriteAs<engine::Sprite>();
    ASSERT_NE(mask, nullptr);
    EXPECT_GT(mask->texture->GetPixel(static_cast<int>(at->x), static_cast<int>(at->y)).a, 0.9f);
    EXPECT_EQ(mask->texture->GetPixel(static_cast<int>(off->x), static_cast<int>(off->y)).a, 0);

    EXPECT_TRUE(engine::RenderSystem::Current()->RenderFrame());
    if (const char* dir = std::getenv("TAPSTORY_SCREENS_DIR")) {
        std::filesystem::create_directories(dir);
        engine::Screenshot::Save((std::filesystem::path(dir) / "paint.png").string());
    }
}

TEST_F(PaintSceneTest, ThePanelsReferencesAreFoundAgainByName) {
    auto* demo = N("PaintDemo")->GetScript<PaintDemo>();
    ASSERT_EQ(demo->m_colorButtons.size(), 5u);
    for (auto& b : demo->m_colorButtons) b.Value.Reset();
    demo->m_status.Value.Reset();
    N("PaintDemo")->GetScriptByType("DataTypesRunner")->Type().FindCommand("FindByNamesAll")->call(*N("PaintDemo")->GetScriptByType("DataTypesRunner"));
    EXPECT_EQ(demo->m_colorButtons[2].Value.get(), N("MainCanvas/UI/PaintPanel/Colors/BlueButton")->GetScript<engine::Button>());
    EXPECT_EQ(demo->m_status.Value.get(), N("MainCanvas/UI/PaintPanel/Status")->GetScript<engine::Text>());
}

// The paint demo's assets: a collider reads its triangles from the mesh file the renderer draws
// (and saves the file's name back, not a copy), a material takes a render texture as its texture.
class PaintAssetsTest : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }
};

TEST_F(PaintAssetsTest, ColliderMeshFromAMeshFileAndAMaterialOnARenderTexture) {
    auto roots = engine::SceneLoader::LoadRoots(
        engine::Json::parse(R"([{"name": "M", "scripts": [{"type": "MeshCollider", "fields": {"mesh": {"asset": "meshes/mug.json"}}}]}])"),
        "t.json", "/roots");
    auto* mc = roots[0]->GetScript<engine::MeshCollider>();
    ASSERT_TRUE(mc->hasMesh());
    EXPECT_EQ(mc->sharedMesh()->uv().size(), mc->sharedMesh()->vertices().size());
    EXPECT_EQ(engine::SceneLoader::SaveNode(*roots[0])["scripts"][0]["fields"]["mesh"], engine::Json::parse(R"({"asset": "meshes/mug.json"})"));
    try {
        engine::SceneLoader::LoadRoots(
            engine::Json::parse(R"([{"name": "M", "scripts": [{"type": "MeshCollider", "fields": {"mesh": {"asset": "materials/paint/mug.json"}}}]}])"),
            "t.json", "/roots");
        ADD_FAILURE() << "a material loaded as a mesh";
    } catch (const engine::ContentError& e) {
        EXPECT_NE(e.lines()[0].find("materials/paint/mug.json is not a mesh file"), std::string::npos) << e.lines()[0];
    }
    auto* m = engine::AssetDatabase::Current().Load<engine::Material>("materials/paint/mug.json");
    EXPECT_FALSE(m->mainTexture);
    ASSERT_TRUE(m->renderTexture);
    EXPECT_EQ(m->renderTexture->width, 512);
}

// The name-reference commands from the command line, on a copy of the shipped content: a broken
// reference in the file is found again by name and written back.
TEST(PaintSceneEditTest, FindByNamesAllRunsOnTheFileAndSavesTheFoundReference) {
    namespace fs = std::filesystem;
    const fs::path dir = testing_support::MakeTempDir("paint-edit");
    fs::copy(testing_support::SourcePath("content"), dir / "content", fs::copy_options::recursive);
    const fs::path scene = dir / "content/scenes/paint.json";
    engine::Json j = engine::Json::parse(std::ifstream(scene));
    engine::Json* fields = nullptr;
    for (auto& r : j["roots"])
        if (r["name"] == "PaintDemo") fields = &r["scripts"][0]["fields"];
    ASSERT_NE(fields, nullptr);
    const engine::Json status = (*fields)["m_status"]["Value"];
    (*fields)["m_status"]["Value"] = nullptr;
    (*fields)["m_colorButtons"][1]["Value"] = nullptr;
    std::ofstream(scene) << j.dump(2);

    testing::internal::CaptureStderr();
    int code = engine::RunApp({"--content", (dir / "content").string(), "--edit", "scenes/paint.json", "--run",
                               "PaintDemo:DataTypesRunner.FindByNamesAll", "--save"});
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(code, 0) << err;
    engine::Json saved = engine::Json::parse(std::ifstream(scene));
    for (auto& r : saved["roots"])
        if (r["name"] == "PaintDemo") fields = &r["scripts"][0]["fields"];
    EXPECT_EQ((*fields)["m_status"]["Value"], status);
    EXPECT_EQ((*fields)["m_colorButtons"][1]["Value"],
              engine::Json::parse(R"({"node": "MainCanvas/UI/PaintPanel/Colors/GreenButton", "script": "Button"})"));
    fs::remove_all(dir);
}

}  // namespace
