// Painting on a mesh through the real engine and the headless GL renderer: the ray at the
// pointer, brushes placed at the texture coordinate, the continuous bake into the background,
// SaveTexture, the PNG written under the save folder, the mask copiers, sprite masks, and the
// release of what the bakes make.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/AssetDatabase.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Routine.h"
#include "engine/ui/Image.h"
#include "engine/render/RenderFixture.h"
#include "tools/paint/MaskPaint.h"
#include "tools/paint/SpriteMaskPaint.h"
#include "tools/paint/SpritePainter.h"

namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

// Drives a SpritePainter with injected pointer input, frame by frame, and checks what it leaves in
// the scene, the log, the textures and the save folder. The fixture builds a loop: a pointer hit
// on the surface becomes a brush sprite under a far-away container, the paint camera draws the
// container into paintRT, and the surface's material shows paintRT to the viewing camera. Pointer
// events are injected before the frames that are to see them. Results are then read at the
// container, the render texture, the baked or saved texture, or the screen.
const Color kRed{1, 0, 0, 1};

// The scene is built anew for each test. The plain pointers are borrowed: the asset database
// adopts the textures and materials made here, and components belong to their nodes. Only the
// brush template is owned by the fixture.
class SpritePainterTest : public render_test::RenderTest {
protected:
    // Side of the square canvas in pixels. The surface's unit quad and the paint camera's view
    // both span it, so a local coordinate p falls on pixel (p + 0.5) * 64: 0.25 gives 48 and -0.25
    // gives 16.
    static constexpr int RT = 64;

    void SetUp() override {
        RenderTest::SetUp();
        // A skip in the base SetUp returns from that function only, so this one has to stop by
        // itself before building anything on the renderer.
        if (IsSkipped()) return;
        auto& db = engine::AssetDatabase::Current();
        paintRT = db.Adopt(std::make_unique<engine::RenderTexture>(RT, RT, 24));

        // The camera the player looks through sees everything but the brushes' layer.
        cam = AddCamera({0, 0, -2}, {0, 0, 0.5f, 1});
        cam->cullingMask = ~(1 << 1);
        // The surface: a unit quad facing the camera, texture coordinates (0, 0)..(1, 1).
        surface = AddShape("Surface", "quad", Color::White(), "Unlit");
        surfaceMaterial = surface->sharedMaterial();
        surfaceMaterial->renderTexture = engine::Ref<engine::RenderTexture>(paintRT);
        // Taken from the whole mesh so that the collider has texture coordinates, which the
        // painter needs to turn a hit into a place on the canvas.
        surface->node().AddScript<engine::MeshCollider>()->SetMeshFrom(*engine::Mesh::Primitive("quad"));

        // Far away: the container, the background and the paint camera framing (-0.5, -0.5)..(0.5, 0.5).
        engine::Node* rig = AddNode("PaintRig");
        // The offset also proves that brushes are placed relative to the container: a hit near the
        // world's x = 0 has to end up near x = 100.
        rig->transform.SetLocalPosition({100, 0, 0});
        container = AddNode("Container", rig);
        container->layer = 1;
        engine::Node* bg = AddNode("Background", rig);
        bg->layer = 1;
        // The paint camera looks along +z from z = -1, so this puts the background just behind the
        // brushes, which lie at z = 0.
        bg->transform.SetLocalPosition({0, 0, 0.01f});
        // At 100 pixels per unit a 64 pixel sprite is 0.64 units wide, and the scale of 1.5625
        // brings it to exactly one unit. With another scale, baked strokes would shift and change
        // size against the live brushes.
        bg->transform.SetLocalScale(Vec3(100.0f / RT));  // a baked sprite of RT pixels covers one unit
        background = bg->AddScript<engine::SpriteRenderer>();
        background->sortingOrder = -1;
        engine::Node* pc = AddNode("PaintCamera", rig);
        pc->transform.SetLocalPosition({0, 0, -1});
        paintCam = pc->AddScript<engine::Camera>();
        paintCam->orthographic = true;
        // This is half the height of the view, so the camera frames one unit, and one unit across
        // too because its target is square. A texture coordinate less 0.5 is therefore a position
        // in the container.
        paintCam->orthographicSize = 0.5f;
        paintCam->cullingMask = 1 << 1;
        paintCam->targetTexture = engine::Ref<engine::RenderTexture>(paintRT);
        // White with zero alpha: bare canvas reads as clear in the render texture, but as white
        // once a copy drops the alpha channel.
        paintCam->backgroundColor = {1, 1, 1, 0};
        paintCam->depth = -1;

        // The brush: a white 8 x 8 sprite a tenth of a unit wide.
        brushTexture = db.Adopt(std::make_unique<engine::Texture>(8, 8));
        brushTexture->Fill(Color::White());
        brushTexture->Apply();
        brush = std::make_unique<engine::Node>("Brush");
        // 8 pixels at 80 per unit make 0.1 units, or 6.4 canvas pixels. The centred pivot leaves
        // 3.2 pixels on each side of the hit, so a test can sample the rounded-down pixel and
        // still be inside the brush.
        brush->AddScript<engine::SpriteRenderer>()->sprite =
            engine::Ref<engine::Sprite>(engine::Sprite::Create(brushTexture, engine::Rect{0, 0, 8, 8}, Vec2(0.5f), 80));

        quad = db.Adopt(std::make_unique<engine::Material>("Unlit"));
        quad->renderTexture = engine::Ref<engine::RenderTexture>(paintRT);
        base = db.Adopt(std::make_unique<engine::Material>("Unlit"));

        engine::Node* pn = AddNode("Painter");
        painter = pn->AddScript<SpritePainter>();
        painter->brushTemplate = engine::Ref<engine::Node>(brush.get());
        painter->brushColor = kRed;
        painter->spritesContainer = engine::Ref<engine::Node>(container);
        painter->paintCamera = engine::Ref<engine::Camera>(paintCam);
        painter->paintRT = engine::Ref<engine::RenderTexture>(paintRT);
        painter->background = engine::Ref<engine::SpriteRenderer>(background);
        painter->quadMaterial = engine::Ref<engine::Material>(quad);
        painter->baseMaterial = engine::Ref<engine::Material>(base);
        // Runs the scene once with no pointer down, so each test starts from a drawn, empty
        // canvas.
        Frames(1);
    }
    // The debug flag and the pointer state are static and outlive the test. Both are reset here
    // because a failed ASSERT can leave a test with the pointer still down, and the next one would
    // then begin by painting.
    void TearDown() override {
        SpritePainter::isDebug = false;
        engine::Input::InjectPointerUp({0, 0});
        RenderTest::TearDown();
    }

    // The screen point over the surface's local point (x, y).
    Vec2 OnSurface(float x, float y) const {
        // The 1 in the fourth component makes the surface's translation count. The depth of the
        // projected point is dropped, since a pointer has only x and y.
        Vec3 s = cam->WorldToScreenPoint(surface->transform().localToWorld() * engine::Vec4(x, y, 0, 1));
        return {s.x, s.y};
    }
    // Keeps the pointer down for exactly `frames` frames, then releases it and runs one more, so
    // per-frame effects can be counted against `frames`.
    void Hold(Vec2 at, int frames) {
        engine::Input::InjectPointerDown(at);
        for (int i = 0; i < frames; ++i) {
            if (i > 0) engine::Input::InjectPointerMove(at);
            Frames(1);
        }
        engine::Input::InjectPointerUp(at);
        Frames(1);
    }
    // Counts live brushes only. A destroyed child stays in the container until the frame ends, so
    // childCount() can be higher than this in between.
    int Brushes() const {
        int n = 0;
        for (auto& c : container->children()) n += !c->pendingDestroy();
        return n;
    }
    bool Logged(const std::string& text) const {
        for (auto& l : log.Lines())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }
    // Pixel (x, y) of the paint render texture.
    Color RtPixel(int x, int y) {
        std::vector<uint8_t> px;
        // A failed read gives a colour outside the 0 to 1 range, which matches no expected colour,
        // so the check fails instead of passing by chance.
        if (!engine::GlDevice::ReadPixels(paintRT, x, y, 1, 1, px)) return {-1, -1, -1, -1};
        return {engine::FromByte(px[0]), engine::FromByte(px[1]), engine::FromByte(px[2]), engine::FromByte(px[3])};
    }

    engine::Camera* cam = nullptr;
    engine::Camera* paintCam = nullptr;
    engine::MeshRenderer* surface = nullptr;
    engine::Material* surfaceMaterial = nullptr;
    engine::Node* container = nullptr;
    engine::SpriteRenderer* background = nullptr;
    engine::RenderTexture* paintRT = nullptr;
    engine::Texture* brushTexture = nullptr;
    // The template is never added to the scene, so it is not drawn itself; the painter refers to
    // it through a Ref, which is why the fixture has to keep it alive.
    std::unique_ptr<engine::Node> brush;
    engine::Material* quad = nullptr;
    engine::Material* base = nullptr;
    SpritePainter* painter = nullptr;
};

TEST_F(SpritePainterTest, AHitAtTheMiddlePlacesTheBrushAtTheContainersOrigin) {
    SpritePainter::isDebug = true;
    engine::Input::InjectPointerDown(OnSurface(0, 0));
    Frames(1);
    ASSERT_EQ(Brushes(), 1);
    engine::Node* b = container->children()[0].get();
    // The tolerance of 0.02 units is about 1.3 canvas pixels.
    EXPECT_NEAR(b->transform.localPosition().x, 0, 0.02f);
    EXPECT_NEAR(b->transform.localPosition().y, 0, 0.02f);
    EXPECT_EQ(b->transform.localPosition().z, 0);
    // The layer is not set on the template, so it has to come from the painting. On any other
    // layer the paint camera would miss the brush and the viewing camera could see it.
    EXPECT_EQ(b->layer, 1);
    EXPECT_EQ(b->GetScript<engine::SpriteRenderer>()->color, kRed);
    // The middle hit has texture coordinate 0.5, and 0.5 less the half view of 0.5 is 0. A tiny
    // negative result prints as -0.00, hence the four accepted spellings below.
    EXPECT_TRUE(Logged("pixelUV:(0.50, 0.50)"));
    EXPECT_TRUE(Logged("uvPos:(0.00, 0.00, 0.00)") || Logged("uvPos:(-0.00, -0.00, 0.00)") || Logged("uvPos:(0.00, -0.00, 0.00)") ||
                Logged("uvPos:(-0.00, 0.00, 0.00)"));

    // A point a quarter from the left and bottom lands a quarter from the container's corner.
    engine::Input::InjectPointerMove(OnSurface(-0.25f, -0.25f));
    Frames(1);
    // Each held frame adds a brush, and without the continuous bake the earlier one stays.
    ASSERT_EQ(Brushes(), 2);
    EXPECT_NEAR(container->children()[1]->transform.localPosition().x, -0.25f, 0.02f);
    EXPECT_NEAR(container->children()[1]->transform.localPosition().y, -0.25f, 0.02f);
    engine::Input::InjectPointerUp(OnSurface(-0.25f, -0.25f));
    Frames(1);
    // The picture: red where the brush is on the render texture, and so on the surface's screen.
    EXPECT_TRUE(render_test::Near(RtPixel(RT / 2, RT / 2), kRed)) << render_test::Describe(RtPixel(RT / 2, RT / 2));
    // Pixel (2, 61) is near a corner, far from the brushes around (32, 32) and (16, 16).
    EXPECT_EQ(RtPixel(2, RT - 3).a, 0) << "unpainted canvas stays clear";
    Vec2 mid = OnSurface(0, 0);
    EXPECT_TRUE(render_test::Near(ScreenPixel(static_cast<int>(mid.x), static_cast<int>(mid.y)), kRed));
}

TEST_F(SpritePainterTest, PaintingOffTheMeshPlacesNothing) {
    SpritePainter::isDebug = true;
    // A box in the way of one point, and a mesh without texture coordinates in the way of another.
    engine::Node* box = AddNode("Box");
    box->transform.SetLocalPosition({2, 0, 0});
    box->AddScript<engine::BoxCollider>();
    engine::Node* flat = AddNode("Flat");
    flat->transform.SetLocalPosition({-2, 0, 0});
    const engine::Mesh& q = *engine::Mesh::Primitive("quad");
    // Passing only vertices and triangles leaves the texture coordinates out, so the ray hits a
    // mesh collider that cannot say where on the canvas it was hit.
    flat->AddScript<engine::MeshCollider>()->SetMesh(q.vertices, q.triangles);
    struct Case {
        const char* what;
        Vec3 world;
        const char* line;
        engine::LogLevel level;
    };
    const Case cases[] = {
        {"empty space", {0, 3, 0}, "miss", engine::LogLevel::Info},
        {"a box collider", {2, 0, 0}, "not mesh collider", engine::LogLevel::Info},
        {"a mesh without texture coordinates", {-2, 0, 0}, "Flat has no texture coordinates", engine::LogLevel::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 s = cam->WorldToScreenPoint(c.world);
        // Cleared for each case, so the counts below belong to this Hold alone.
        log.Clear();
        Hold({s.x, s.y}, 3);
        EXPECT_EQ(Brushes(), 0);
        int lines = 0;
        for (auto& l : log.Lines()) lines += l.text.find(c.line) != std::string::npos && l.level == c.level;
        // The plain messages come once per held frame, three in all, while the error must not
        // repeat within the same stretch.
        if (c.level == engine::LogLevel::Error) EXPECT_EQ(lines, 1) << "said once, not every frame";
        else EXPECT_EQ(lines, 3);
    }
}

TEST_F(SpritePainterTest, ContinuousBakeKeepsOneBrushAndTheBackgroundHoldsTheStroke) {
    painter->convertToSingleTex = true;
    engine::Input::InjectPointerDown(OnSurface(-0.3f, 0));
    Frames(1);
    engine::Input::InjectPointerMove(OnSurface(0.3f, 0));
    Frames(1);
    // The first brush was baked and destroyed at the end of the second frame; the second lives.
    EXPECT_EQ(Brushes(), 1);
    EXPECT_EQ(container->childCount(), 1);
    ASSERT_TRUE(background->sprite);
    engine::Texture* baked = background->sprite->texture.get();
    ASSERT_NE(baked, nullptr);
    // The painter records the frame of its latest bake, which is what lets it refuse another in
    // the same frame.
    EXPECT_EQ(painter->frameCount, static_cast<int>(engine::Time::frameCount()));
    engine::Input::InjectPointerUp(OnSurface(0.3f, 0));
    Frames(2);
    // The render texture shows both strokes: the baked one through the background sprite.
    const int left = static_cast<int>(0.2f * RT), right = static_cast<int>(0.8f * RT);
    // The stroke at -0.3 is centred on pixel 12.8 and covers about 9.6 to 16, so the sample at 12
    // is inside it. The one at 0.3 is centred on 51.2 and is sampled at 51.
    EXPECT_TRUE(render_test::Near(RtPixel(left, RT / 2), kRed, 0.05f)) << render_test::Describe(RtPixel(left, RT / 2));
    EXPECT_TRUE(render_test::Near(RtPixel(right, RT / 2), kRed, 0.05f)) << render_test::Describe(RtPixel(right, RT / 2));

    // A second bake in the same frame does nothing.
    painter->SpritesToTexture();
    // Taken after the first direct call, so the check holds whether or not that call baked: the
    // second must leave the very same sprite in place.
    engine::Sprite* once = background->sprite.get();
    painter->SpritesToTexture();
    EXPECT_EQ(background->sprite.get(), once);
}

// With nowhere to bake into, a bake would only destroy the player's strokes.
TEST_F(SpritePainterTest, ContinuousBakeWithoutABackgroundKeepsTheStrokesAndSaysWhy) {
    painter->convertToSingleTex = true;
    painter->background.Reset();
    engine::Input::InjectPointerDown(OnSurface(-0.3f, 0));
    Frames(1);
    engine::Input::InjectPointerMove(OnSurface(0.3f, 0));
    Frames(1);
    engine::Input::InjectPointerMove(OnSurface(0.1f, 0));
    Frames(1);
    // All three frames' brushes survive, while the error below is logged once although each frame
    // had reason to repeat it.
    EXPECT_EQ(Brushes(), 3);
    int errors = 0;
    for (auto& l : log.Lines()) errors += l.level == engine::LogLevel::Error && l.text.find("background is not set") != std::string::npos;
    EXPECT_EQ(errors, 1) << log.Dump();
}

TEST_F(SpritePainterTest, SaveTextureEmptiesTheContainerAndPutsThePictureOnTheBaseMaterial) {
    engine::Input::InjectPointerDown(OnSurface(0.25f, 0.25f));
    Frames(2);
    engine::Input::InjectPointerUp(OnSurface(0.25f, 0.25f));
    Frames(1);
    // Two held frames at one spot give two brushes on top of each other.
    ASSERT_EQ(Brushes(), 2);
    painter->SaveTexture();
    EXPECT_EQ(Brushes(), 0);
    engine::Texture* saved = base->mainTexture.get();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->width(), RT);
    // RGB24 has no alpha channel, so the canvas's transparent white is saved as opaque white.
    EXPECT_EQ(saved->format(), engine::TextureFormat::RGB24);
    EXPECT_TRUE(render_test::Near(saved->GetPixel(static_cast<int>(0.75f * RT), static_cast<int>(0.75f * RT)), kRed));
    EXPECT_EQ(saved->GetPixel(2, 2), Color::White()) << "the canvas without its clear alpha";
    // The brushes were only marked for destruction by SaveTexture; running a frame removes them
    // from the container.
    Frames(1);
    EXPECT_EQ(container->childCount(), 0);
}

TEST_F(SpritePainterTest, TheSavedFileHasThePaintedColourAtThePaintedPlace) {
    painter->SetBrushColorHex("#00ff00");
    engine::Input::InjectPointerDown(OnSurface(-0.25f, 0.25f));
    Frames(1);
    engine::Input::InjectPointerUp(OnSurface(-0.25f, 0.25f));
    Frames(1);
    painter->SaveAndWriteFile();
    const auto file = saveDir / "UserCanvas" / "CanvasTexture.png";
    // No frame has run since the call, so the file has to be written before the routine first
    // yields.
    ASSERT_TRUE(std::filesystem::exists(file));
    // The .saving name is a leftover if it still exists after a successful save.
    EXPECT_FALSE(std::filesystem::exists(saveDir / "UserCanvas" / "CanvasTexture.png.saving"));
    EXPECT_TRUE(Logged("<color=orange>Saved Successfully!</color>\n" + (saveDir / "UserCanvas" / "").string() + "CanvasTexture.png"));
    std::string why;
    auto png = engine::Texture::FromFile(file.string(), &why);
    ASSERT_TRUE(png) << why;
    // The hit at (-0.25, 0.25) has texture coordinate (0.25, 0.75), which is pixel (16, 48). A
    // flip in either axis would move the green away, and (48, 16), where swapped axes would put
    // it, must be white.
    EXPECT_TRUE(render_test::Near(png->GetPixel(static_cast<int>(0.25f * RT), static_cast<int>(0.75f * RT)), {0, 1, 0, 1}));
    EXPECT_TRUE(render_test::Near(png->GetPixel(static_cast<int>(0.75f * RT), static_cast<int>(0.25f * RT)), Color::White()));
    Frames(2);  // the routine yields once and ends

    // A save folder that cannot hold UserCanvas: one error, the game runs on.
    std::filesystem::remove_all(saveDir / "UserCanvas");
    // A plain file with the folder's name keeps the folder from being created. The temporary
    // stream closes at the end of the statement, so the file is on disk before the save starts.
    std::ofstream(saveDir / "UserCanvas") << "a file in the way";
    log.Clear();
    painter->SaveAndWriteFile();
    Frames(3);
    int errors = 0;
    for (auto& l : log.Lines()) errors += l.level == engine::LogLevel::Error;
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(Logged("cannot save the canvas to " + (saveDir / "UserCanvas" / "").string() + "CanvasTexture.png"));
}

TEST_F(SpritePainterTest, PaintingForLongHoldsTheSameNumberOfTexturesAndTheMaskFollows) {
    painter->convertToSingleTex = true;
    // A UI image fed by the canvas every frame, and a sprite mask fed the same way.
    engine::Node* img = AddNode("MaskImage");
    auto* image = img->AddScript<engine::Image>();
    auto* mp = img->AddScript<MaskPaint>();
    mp->maskImage = engine::Ref<engine::Image>(image);
    mp->renderTexture = engine::Ref<engine::RenderTexture>(paintRT);
    engine::Node* sm = AddNode("SpriteMask");
    auto* mask = sm->AddScript<engine::SpriteMask>();
    auto* smp = sm->AddScript<SpriteMaskPaint>();
    smp->spriteMask = engine::Ref<engine::SpriteMask>(mask);
    smp->renderTexture = engine::Ref<engine::RenderTexture>(paintRT);

    auto& db = engine::AssetDatabase::Current();
    engine::Input::InjectPointerDown(OnSurface(-0.4f, -0.4f));
    Frames(3);
    // Measured after three painting frames, when the bake and both mask copiers have made their
    // first objects. From here on each new one must replace an old one, so a leak of one object a
    // frame would show as 120 extra.
    const size_t held = db.runtimeCount();
    for (int i = 0; i < 120; ++i) {
        float t = static_cast<float>(i) / 120.0f;
        // The pointer moves about 0.007 units a frame, far less than the brush's 0.1, so the
        // diagonal stroke has no gaps. At i = 60 it crosses the middle, the pixel checked below.
        engine::Input::InjectPointerMove(OnSurface(-0.4f + 0.8f * t, -0.4f + 0.8f * t));
        Frames(1);
    }
    EXPECT_EQ(db.runtimeCount(), held) << "each bake and copy released the one it replaced";
    EXPECT_EQ(Brushes(), 1);
    engine::Input::InjectPointerUp(OnSurface(0.4f, 0.4f));
    Frames(2);

    // The copies carry the painting: clear off the stroke, red on it.
    auto* imageSprite = image->spriteAs<engine::Sprite>();
    ASSERT_NE(imageSprite, nullptr);
    engine::Texture* copy = imageSprite->texture.get();
    EXPECT_EQ(copy->GetPixel(RT / 2, RT / 2).a, 1);
    // Pixel (2, 61) is in the upper left, away from a stroke that runs from lower left to upper
    // right.
    EXPECT_EQ(copy->GetPixel(2, RT - 3).a, 0);
    ASSERT_TRUE(mask->sprite);
    EXPECT_EQ(mask->sprite->texture->GetPixel(RT / 2, RT / 2).a, 1);
}

// Sprite masks on the main camera: two sprites side by side, masked inside and outside a mask
// that covers the left half of the screen.
TEST_F(SpritePainterTest, SpriteMasksShowMaskedSpritesOnlyInsideOrOutside) {
    // The surface lies across the middle of the view and would otherwise get in the way of the
    // sprites.
    surface->node().SetActive(false);
    auto& db = engine::AssetDatabase::Current();
    auto* white = db.Adopt(std::make_unique<engine::Texture>(4, 4));
    white->Fill(Color::White());
    white->Apply();
    // Half clear, half opaque: the mask's shape is its opaque half.
    auto* half = db.Adopt(std::make_unique<engine::Texture>(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) half->SetPixel(x, y, x < 2 ? Color::White() : Color::Clear());
    half->Apply();
    // Point sampling keeps the mask's edge sharp at x = 0; blending between texels would give it a
    // band of partial alpha.
    half->filterMode = engine::FilterMode::Point;
    // 4 pixels at 2 per unit make a sprite two units wide, from -1 to 1. The mask's opaque half is
    // then -1 to 0, so the samples at -0.5 and 0.5 fall in the middle of each half.
    auto sprite = [&](engine::Texture* t) { return engine::Ref<engine::Sprite>(engine::Sprite::Create(t, engine::Rect{0, 0, 4, 4}, Vec2(0.5f), 2)); };

    engine::Node* m = AddNode("Mask");
    m->AddScript<engine::SpriteMask>()->sprite = sprite(half);
    auto add = [&](const char* name, Color c, engine::SpriteMaskInteraction i) {
        auto* r = AddNode(name)->AddScript<engine::SpriteRenderer>();
        r->sprite = sprite(white);
        r->color = c;
        r->maskInteraction = i;
        return r;
    };
    // One renderer goes through the three modes in turn, with the mask unchanged, so a difference
    // on screen comes from maskInteraction alone.
    auto* inside = add("Inside", {1, 0, 0, 1}, engine::SpriteMaskInteraction::VisibleInsideMask);
    Frames(1);
    Vec3 l = cam->WorldToScreenPoint({-0.5f, 0, 0}), r = cam->WorldToScreenPoint({0.5f, 0, 0});
    EXPECT_TRUE(render_test::Near(ScreenPixel(static_cast<int>(l.x), static_cast<int>(l.y)), {1, 0, 0, 1}));
    EXPECT_TRUE(render_test::Near(ScreenPixel(static_cast<int>(r.x), static_cast<int>(r.y)), {0, 0, 0.5f, 1})) << "the camera's background";

    inside->maskInteraction = engine::SpriteMaskInteraction::VisibleOutsideMask;
    Frames(1);
    EXPECT_TRUE(render_test::Near(ScreenPixel(static_cast<int>(l.x), static_cast<int>(l.y)), {0, 0, 0.5f, 1}));
    EXPECT_TRUE(render_test::Near(ScreenPixel(static_cast<int>(r.x), static_cast<int>(r.y)), {1, 0, 0, 1}));

    // The mask is still in the scene, but a sprite set to None ignores it and shows on both sides.
    inside->maskInteraction = engine::SpriteMaskInteraction::None;
    Frames(1);
    EXPECT_TRUE(render_test::Near(ScreenPixel(static_cast<int>(l.x), static_cast<int>(l.y)), {1, 0, 0, 1}));
    EXPECT_TRUE(render_test::Near(ScreenPixel(static_cast<int>(r.x), static_cast<int>(r.y)), {1, 0, 0, 1}));
}

}  // namespace
