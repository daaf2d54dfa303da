// Meshes seen through cameras, drawn offscreen and checked pixel by pixel.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/render/Light.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;
using render_test::Describe;
using render_test::Near;

namespace {

class MeshRenderTest : public render_test::RenderTest {};

// Red may be as low as 0.6 because lit materials are dimmed by shading; the background is drawn
// unshaded, so IsBlue can be stricter.
bool IsRed(Color c) { return c.r > 0.6f && c.g < 0.15f && c.b < 0.15f; }
bool IsBlue(Color c) { return c.b > 0.9f && c.r < 0.05f && c.g < 0.05f; }

TEST_F(MeshRenderTest, RedCubeAtTheCentreOfTheView) {
    AddCamera();
    AddShape("Cube", "cube", {1, 0, 0, 1}, "Standard");
    Frames(1);

    Color centre = ScreenPixel(W / 2, H / 2);
    EXPECT_TRUE(IsRed(centre)) << "centre " << Describe(centre);
    // The unit cube at 4.5 units spans about 20% of the view height: its edges are well inside.
    EXPECT_TRUE(IsBlue(ScreenPixel(W / 2, H / 2 + 45))) << Describe(ScreenPixel(W / 2, H / 2 + 45));
    EXPECT_TRUE(IsBlue(ScreenPixel(5, 5)));
    EXPECT_TRUE(IsBlue(ScreenPixel(W - 5, H - 5)));
    // Red is centred: as many red pixels left of centre as right of it.
    int left = CountScreen(0, 0, W / 2, H, IsRed), right = CountScreen(W / 2, 0, W, H, IsRed);
    // Guards the comparison below, which would also hold for an empty picture with 0 on both
    // sides.
    EXPECT_GT(left, 100);
    // The tolerance is a tenth of the left count: 500 on the left accepts 450 to 550 on the right.
    EXPECT_NEAR(left, right, left / 10);
    EXPECT_EQ(eng->GetSystem<RenderSystem>()->stats().meshes, 1);
}

TEST_F(MeshRenderTest, LightAndAmbientShadeLitMaterials) {
    AddCamera();
    Node* sun = AddNode("Sun");
    auto* light = sun->AddScript<Light>();
    light->color = {1, 1, 1, 1};
    // Shining straight at the cube's front face (+Z, the way the camera looks).
    AddShape("Cube", "cube", {1, 1, 1, 1}, "Standard");
    // Ambient and direct light add up on the white cube: 0.2 + 0.5 * 1 = 0.7 when the light meets
    // the face head on.
    Light::ambient = {0.2f, 0.2f, 0.2f, 1};
    light->intensity = 0.5f;
    Frames(1);
    EXPECT_TRUE(Near(ScreenPixel(W / 2, H / 2), {0.7f, 0.7f, 0.7f, 1}, 0.03f)) << Describe(ScreenPixel(W / 2, H / 2));
    // Turned away, only ambient is left.
    sun->transform.SetLocalEulerAngles({0, 180, 0});
    // The light now comes from behind the face, and its share must stop at 0. If it went negative,
    // the face would come out darker than the ambient 0.2.
    Frames(1);
    EXPECT_TRUE(Near(ScreenPixel(W / 2, H / 2), {0.2f, 0.2f, 0.2f, 1}, 0.03f)) << Describe(ScreenPixel(W / 2, H / 2));
}

TEST_F(MeshRenderTest, OnlyFrontFacesAreDrawn) {
    AddCamera();
    MeshRenderer* quad = AddShape("Quad", "quad", {1, 0, 0, 1});
    Frames(1);
    EXPECT_TRUE(IsRed(ScreenPixel(W / 2, H / 2))) << "a quad faces -Z, towards a camera looking along +Z";
    // Half a turn about Y shows the camera the quad's back without moving it from the centre.
    quad->transform().SetLocalEulerAngles({0, 180, 0});
    Frames(1);
    EXPECT_TRUE(IsBlue(ScreenPixel(W / 2, H / 2))) << "its back is culled: " << Describe(ScreenPixel(W / 2, H / 2));
}

TEST_F(MeshRenderTest, NearerOpaqueMeshesHideFartherOnesWhateverTheOrder) {
    AddCamera();
    // The nearer cube is added first, so drawing in the order of creation without a depth test
    // would leave the red one on top.
    MeshRenderer* nearGreen = AddShape("Near", "cube", {0, 1, 0, 1});
    nearGreen->transform().SetLocalPosition({0, 0, -1});
    AddShape("Far", "cube", {1, 0, 0, 1});
    Frames(1);
    EXPECT_TRUE(Near(ScreenPixel(W / 2, H / 2), {0, 1, 0, 1})) << Describe(ScreenPixel(W / 2, H / 2));
}

TEST_F(MeshRenderTest, TransparentMeshesBlendOverOpaqueOnesBackToFront) {
    AddCamera({0, 0, -5}, {0, 0, 0, 1});
    // The front quad is created before the back one on purpose. Blended in that order the result
    // would be (0.25, 0.25, 0.5), with blue on top, so the check below fails unless the quads are
    // sorted by distance.
    MeshRenderer* front = AddShape("Front", "quad", {0, 1, 0, 0.5f}, "Unlit/Transparent");
    front->transform().SetLocalPosition({0, 0, -2});
    MeshRenderer* back = AddShape("Back", "quad", {0, 0, 1, 0.5f}, "Unlit/Transparent");
    back->transform().SetLocalPosition({0, 0, -1});
    // Added last but needed first: the quads must blend over its red. Its front face, at z = -0.5,
    // lies behind both of them.
    AddShape("Opaque", "cube", {1, 0, 0, 1});
    Frames(1);
    // red, then blue at half, then green at half on top: (0.25, 0.5, 0.25).
    EXPECT_TRUE(Near(ScreenPixel(W / 2, H / 2), {0.25f, 0.5f, 0.25f, 1}, 0.03f)) << Describe(ScreenPixel(W / 2, H / 2));
}

TEST_F(MeshRenderTest, CamerasDrawInDepthOrderAndKeepTheirLayers) {
    Camera* first = AddCamera({0, 0, -5}, {0, 0, 1, 1});
    // Bit n of the mask stands for layer n, so this camera sees only layer 0 and the second one
    // only layer 1.
    first->cullingMask = 1 << 0;
    Camera* second = AddCamera({0, 0, -5}, {0, 0, 0, 1});
    second->depth = 1;
    // With its colour clear on, the second camera would wipe out the red quad and the blue
    // background that the first one drew.
    second->clearColor = false;
    second->cullingMask = 1 << 1;
    first->depth = 0;
    MeshRenderer* onTop = AddShape("Layer1", "quad", {0, 1, 0, 1});
    onTop->node().layer = 1;
    onTop->transform().SetLocalPosition({0.6f, 0, 0});
    MeshRenderer* below = AddShape("Layer0", "quad", {1, 0, 0, 1});
    below->transform().SetLocalPosition({-0.6f, 0, 0});
    Frames(1);
    // Left: red from the first camera; right: green from the second, over the first's blue.
    int cx = W / 2, cy = H / 2;
    // Pixels from the centre to a quad's middle, for a 60-degree vertical view from 5 units away.
    // Half the view is 5 * tan(30) = 2.89 units high, so 0.6 units is 0.208 of half the height: 31
    // pixels when H is 300.
    int dx = static_cast<int>(0.6f / (5 * std::tan(glm::radians(30.0f))) * H / 2);
    EXPECT_TRUE(IsRed(ScreenPixel(cx - dx, cy))) << Describe(ScreenPixel(cx - dx, cy));
    EXPECT_TRUE(Near(ScreenPixel(cx + dx, cy), {0, 1, 0, 1})) << Describe(ScreenPixel(cx + dx, cy));
    EXPECT_TRUE(IsBlue(ScreenPixel(5, 5))) << "the second camera keeps the first's colour";
    EXPECT_EQ(eng->GetSystem<RenderSystem>()->stats().cameras, 2);
}

// Two ways to hide a shape, a disabled renderer and an inactive node. Both shapes sit at the
// origin, so either one still drawn would show at the centre.
TEST_F(MeshRenderTest, DisabledRenderersAndInactiveNodesAreNotDrawn) {
    AddCamera();
    MeshRenderer* a = AddShape("A", "cube", {1, 0, 0, 1});
    a->SetEnabled(false);
    MeshRenderer* b = AddShape("B", "sphere", {1, 0, 0, 1});
    b->node().SetActive(false);
    Frames(1);
    EXPECT_TRUE(IsBlue(ScreenPixel(W / 2, H / 2)));
    EXPECT_EQ(eng->GetSystem<RenderSystem>()->stats().meshes, 0);
}

TEST_F(MeshRenderTest, CameraRendersIntoARenderTextureThatReadsBack) {
    auto* rt = AssetDatabase::Current().Adopt(std::make_unique<RenderTexture>(64, 32));
    Camera* cam = AddCamera({0, 0, -3}, {0, 1, 0, 1});
    cam->targetTexture = Ref<RenderTexture>(rt);
    AddShape("Cube", "cube", {1, 0, 0, 1});
    Frames(1);

    // ReadPixels takes its source from this static, so it is set before the read and reset right
    // after; left set, later reads would come from the texture and not from the screen.
    RenderTexture::active = Ref<RenderTexture>(rt);
    Texture t(64, 32, TextureFormat::RGB24, false);
    t.ReadPixels(Rect{0, 0, 64, 32}, 0, 0);
    RenderTexture::active.Reset();
    EXPECT_TRUE(Near(t.GetPixel(32, 16), {1, 0, 0, 1})) << Describe(t.GetPixel(32, 16));
    EXPECT_TRUE(Near(t.GetPixel(1, 1), {0, 1, 0, 1})) << Describe(t.GetPixel(1, 1));
    EXPECT_TRUE(Near(t.GetPixel(63, 31), {0, 1, 0, 1}));
    // The camera drew into its texture only: the screen stays black.
    EXPECT_TRUE(Near(ScreenPixel(W / 2, H / 2), {0, 0, 0, 1})) << Describe(ScreenPixel(W / 2, H / 2));
}

TEST_F(MeshRenderTest, ReadPixelsPlacesTheRectangleAtTheDestination) {
    AddCamera({0, 0, -5}, {1, 1, 0, 1});
    Frames(1);
    Texture t(8, 8, TextureFormat::RGBA32, false);
    // A known fill, so that pixels outside the copied rectangle can be seen to stay untouched.
    t.Fill({0, 0, 0, 0});
    t.ReadPixels(Rect{10, 10, 4, 4}, 2, 3);  // from the screen: RenderTexture::active is empty
    // The 4 by 4 block lands on x 2..5 and y 3..6. The first two points are its opposite corners,
    // the last two lie one pixel outside it.
    EXPECT_TRUE(Near(t.GetPixel(2, 3), {1, 1, 0, 1})) << Describe(t.GetPixel(2, 3));
    EXPECT_TRUE(Near(t.GetPixel(5, 6), {1, 1, 0, 1}));
    EXPECT_TRUE(Near(t.GetPixel(1, 3), {0, 0, 0, 0}));
    EXPECT_TRUE(Near(t.GetPixel(6, 6), {0, 0, 0, 0}));
}

TEST_F(MeshRenderTest, TexturedMaterialSamplesItsTexture) {
    AddCamera();
    MeshRenderer* quad = AddShape("Quad", "quad", {1, 1, 1, 1});
    // Enlarged so that 20 pixels either side of the centre fall well within the left and the right
    // texel.
    quad->transform().SetLocalScale({4, 4, 1});
    auto* tex = AssetDatabase::Current().Adopt(std::make_unique<Texture>(2, 1));
    // Point sampling keeps the two texels pure; a linear filter would mix red and green around the
    // middle.
    tex->filterMode = FilterMode::Point;
    tex->SetPixel(0, 0, {1, 0, 0, 1});
    tex->SetPixel(1, 0, {0, 1, 0, 1});
    tex->Apply();
    quad->sharedMaterial()->mainTexture = Ref<Texture>(tex);
    Frames(1);
    EXPECT_TRUE(Near(ScreenPixel(W / 2 - 20, H / 2), {1, 0, 0, 1})) << Describe(ScreenPixel(W / 2 - 20, H / 2));
    EXPECT_TRUE(Near(ScreenPixel(W / 2 + 20, H / 2), {0, 1, 0, 1})) << Describe(ScreenPixel(W / 2 + 20, H / 2));
    // A change after Apply reaches the GPU on the next frame.
    tex->SetPixel(0, 0, {1, 1, 1, 1});
    tex->Apply();
    Frames(1);
    EXPECT_TRUE(Near(ScreenPixel(W / 2 - 20, H / 2), {1, 1, 1, 1})) << Describe(ScreenPixel(W / 2 - 20, H / 2));
}

TEST_F(MeshRenderTest, OverrideWhitePullsTheColourToWhite) {
    AddCamera();
    MeshRenderer* r = AddShape("Cube", "cube", {1, 0, 0, 1});
    r->sharedMaterial()->SetFloat("_OverrideWhite", 0.5f);
    Frames(1);
    // Halfway from red (1, 0, 0) to white: the red stays at 1 while green and blue rise to 0.5.
    EXPECT_TRUE(Near(ScreenPixel(W / 2, H / 2), {1, 0.5f, 0.5f, 1})) << Describe(ScreenPixel(W / 2, H / 2));
}

TEST_F(MeshRenderTest, SpriteRendererDrawsItsSpriteTinted) {
    AddCamera();
    auto* tex = AssetDatabase::Current().Adopt(std::make_unique<Texture>(100, 100));
    // White texels, so the colour on screen is the renderer's tint alone.
    tex->Fill({1, 1, 1, 1});
    tex->Apply();
    Node* n = AddNode("Brush");
    auto* sr = n->AddScript<SpriteRenderer>();
    sr->sprite = Ref<Sprite>(tex->fullSprite());
    sr->color = {0, 1, 0, 1};
    Frames(1);
    // 100 px at 100 px per unit: one unit wide, centred.
    EXPECT_TRUE(Near(ScreenPixel(W / 2, H / 2), {0, 1, 0, 1})) << Describe(ScreenPixel(W / 2, H / 2));
    EXPECT_TRUE(IsBlue(ScreenPixel(W / 2 + 40, H / 2)));
}

TEST_F(MeshRenderTest, EveryPrimitiveDrawsAtTheCentre) {
    AddCamera();
    MeshRenderer* r = AddShape("Shape", "cube", {1, 0, 0, 1});
    for (const std::string& name : Mesh::PrimitiveNames()) {
        // One renderer serves every shape: changing the name on its MeshFilter is enough for the
        // next frame to draw the new mesh.
        r->GetScript<MeshFilter>()->primitive = name;
        // The plane lies flat in XZ: tilt it to face the camera.
        r->transform().SetLocalEulerAngles(name == "plane" ? Vec3(-90, 0, 0) : Vec3(0, 0, 0));
        r->transform().SetLocalScale(name == "plane" ? Vec3(0.1f) : Vec3(1));
        Frames(1);
        EXPECT_TRUE(IsRed(ScreenPixel(W / 2, H / 2))) << name << ": " << Describe(ScreenPixel(W / 2, H / 2));
        // The left edge must stay background, so a shape that wrongly fills the whole view does
        // not pass on its red centre.
        EXPECT_TRUE(IsBlue(ScreenPixel(5, H / 2))) << name;
    }
}

}  // namespace
