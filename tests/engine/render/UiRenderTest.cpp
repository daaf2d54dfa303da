// The UI pass drawn offscreen: images at their rectangles, fills, masks, raw images, text.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Sprite.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;
using render_test::Describe;
using render_test::Near;

namespace {

// Fixture for tests that count pixels. It sets up one canvas whose units are screen pixels, so a
// rectangle given to AddRect can be handed unchanged to Count and the expected numbers are plain
// products of width and height. Each test builds its tree, runs Frames to draw it, and only then
// reads the screen.
class UiRenderTest : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so control comes back here.
        // Without this check the canvas would be built on a fixture that never finished setting
        // up.
        if (IsSkipped()) return;
        canvasNode = AddNode("Canvas");
        canvas = canvasNode->AddScript<Canvas>();
        canvas->scaleWithScreenSize = false;  // canvas units are screen pixels
        canvas->constantScaleFactor = 1;
    }
    // A rectangle whose lower-left corner is at (x, y) pixels.
    RectTransform* AddRect(const std::string& name, Node* parent, float x, float y, float w, float h) {
        // A null parent means the canvas itself. With a parent, x and y count from the parent's
        // lower-left corner, not from the screen's.
        Node* n = AddNode(name, parent ? parent : canvasNode);
        auto* rt = n->AddScript<RectTransform>();
        // Both anchors and the pivot sit at the lower-left corner, so the anchored position is the
        // corner itself and the size delta is the full size. With spread anchors the size delta
        // would be added to the parent's extent instead.
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition({x, y});
        rt->SetSizeDelta({w, h});
        return rt;
    }
    Image* AddImage(const std::string& name, Node* parent, float x, float y, float w, float h, Color c) {
        auto* img = AddRect(name, parent, x, y, w, h)->node().AddScript<Image>();
        img->color = c;
        return img;
    }
    int Count(Rect r, Color c) {
        // The corners are cut to whole pixels and the right and top ends are exclusive: {20, 30,
        // 60, 40} scans x 20..79 and y 30..69, which is 2400 pixels. Use whole-number rectangles
        // when an exact count is expected.
        return CountScreen(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.width), static_cast<int>(r.y + r.height),
                           [&](Color p) { return Near(p, c, 0.03f); });
    }
    int CountOutside(Rect r, Color bg) {
        // Counts the pixels that differ from bg on the whole screen, then takes away those inside
        // r. Zero means nothing was drawn beyond r; it says nothing about what r itself holds, so
        // tests pair it with Count.
        int all = CountScreen(0, 0, W, H, [&](Color p) { return !Near(p, bg, 0.03f); });
        int in = CountScreen(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.width),
                             static_cast<int>(r.y + r.height), [&](Color p) { return !Near(p, bg, 0.03f); });
        return all - in;
    }

    // Both stay null when the test is skipped.
    Node* canvasNode = nullptr;
    Canvas* canvas = nullptr;
};

const Color kBlack{0, 0, 0, 1};
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};

TEST_F(UiRenderTest, ImageFillsItsRectangleWithItsColour) {
    AddImage("Panel", nullptr, 20, 30, 60, 40, kRed);
    Frames(1);
    // The two exact counts belong together: the first shows that no pixel of the rectangle is
    // missing, the second that no edge spills over. The canvas adds nothing to the element count,
    // which is 1 for the image alone.
    EXPECT_EQ(Count({20, 30, 60, 40}, kRed), 60 * 40);
    EXPECT_EQ(CountOutside({20, 30, 60, 40}, kBlack), 0);
    EXPECT_EQ(eng->GetSystem<RenderSystem>()->stats().uiElements, 1);
}

TEST_F(UiRenderTest, ImagesDrawInHierarchyOrderOverTheCameraPicture) {
    AddCamera({0, 0, -5}, {0, 0, 1, 1});
    Image* back = AddImage("Back", nullptr, 10, 10, 100, 100, kRed);
    // The offset is from Back's corner, so Front covers 60..160 on both axes while Back covers
    // 10..110. Pixel (30, 30) lies in Back only and (80, 80) in both, which is where the order
    // shows.
    AddImage("Front", &back->node(), 50, 50, 100, 100, kGreen);  // child: drawn after its parent
    Frames(1);
    EXPECT_TRUE(Near(ScreenPixel(30, 30), kRed)) << Describe(ScreenPixel(30, 30));
    EXPECT_TRUE(Near(ScreenPixel(80, 80), kGreen)) << Describe(ScreenPixel(80, 80));
    EXPECT_TRUE(Near(ScreenPixel(190, 290), {0, 0, 1, 1})) << "the camera's clear shows around the UI";
}

TEST_F(UiRenderTest, SpriteImageTintsItsTextureAndKeepsAspectWhenAsked) {
    auto* tex = AssetDatabase::Current().Adopt(std::make_unique<Texture>(4, 2));
    // White texels leave the tint as it is, so the drawn pixels can be compared with pure green.
    tex->Fill({1, 1, 1, 1});
    tex->Apply();
    Image* img = AddImage("Icon", nullptr, 0, 0, 100, 100, {0, 1, 0, 1});
    img->sprite = Ref<Asset>(Sprite::Create(tex, Rect{0, 0, 4, 2}, {0.5f, 0.5f}));
    img->preserveAspect = true;
    Frames(1);
    // 2:1 letterboxed into 100 x 100: rows 25..75 are drawn.
    EXPECT_EQ(Count({0, 25, 100, 50}, kGreen), 100 * 50);
    EXPECT_EQ(CountOutside({0, 25, 100, 50}, kBlack), 0);
}

// One row of the fill table: the settings put on the image and the rectangle that should come out
// red.
struct FillCase {
    const char* name;
    Image::FillMethod method;
    // Its meaning depends on the method. For Horizontal, 0 fills from the left and 1 from the
    // right; for Radial360, 0 starts at the middle of the bottom edge, so a clockwise quarter is
    // the bottom-left quadrant and a counter-clockwise one the bottom-right.
    int origin;
    float amount;
    bool clockwise;
    Rect filled;  // of a 100 x 100 image at the origin
};

class UiFillTest : public UiRenderTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(UiFillTest, FilledPartCoversItsShareOfTheImage) {
    const FillCase& fc = GetParam();
    Image* img = AddImage("Fill", nullptr, 0, 0, 100, 100, kRed);
    img->type = Image::ImageType::Filled;
    img->fillMethod = fc.method;
    img->fillOrigin = fc.origin;
    img->fillAmount = fc.amount;
    img->fillClockwise = fc.clockwise;
    Frames(1);
    int expected = static_cast<int>(fc.filled.width * fc.filled.height);
    // The inside count shows that the expected part is filled, and the total that little red lies
    // elsewhere. For the Empty row the rectangle has no pixels, so the first comparison is 0
    // against 0 and the total does the real work.
    int inside = Count(fc.filled, kRed);
    int total = Count({0, 0, W, H}, kRed);
    // Edge pixels of diagonal cuts may go either way.
    EXPECT_NEAR(inside, expected, 120) << fc.name;
    EXPECT_NEAR(total, inside, 120) << fc.name << ": red outside the filled part";
}

// Each row's name becomes the end of its test name, so names must be unique and made of letters,
// digits or underscores. The expected rectangles cover cuts that follow the image's axes, since
// Count can only scan rectangles.
INSTANTIATE_TEST_SUITE_P(Fills, UiFillTest,
                         ::testing::Values(FillCase{"Radial360Quarter", Image::FillMethod::Radial360, 0, 0.25f, true, {0, 0, 50, 50}},
                                           FillCase{"Radial360QuarterCcw", Image::FillMethod::Radial360, 0, 0.25f, false, {50, 0, 50, 50}},
                                           FillCase{"Radial360TopHalf", Image::FillMethod::Radial360, 1, 0.5f, false, {0, 50, 100, 50}},
                                           FillCase{"Radial360Full", Image::FillMethod::Radial360, 2, 1.0f, true, {0, 0, 100, 100}},
                                           FillCase{"Radial180Half", Image::FillMethod::Radial180, 0, 0.5f, true, {0, 0, 50, 100}},
                                           FillCase{"HorizontalLeft", Image::FillMethod::Horizontal, 0, 0.3f, true, {0, 0, 30, 100}},
                                           FillCase{"HorizontalRight", Image::FillMethod::Horizontal, 1, 0.3f, true, {70, 0, 30, 100}},
                                           FillCase{"VerticalBottom", Image::FillMethod::Vertical, 0, 0.6f, true, {0, 0, 100, 60}},
                                           FillCase{"Empty", Image::FillMethod::Radial360, 0, 0.0f, true, {0, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiRenderTest, RadialQuarterFillIsAQuarterOfTheArea) {
    // A non-square image: the quarter is one quadrant, a quarter of the area.
    Image* img = AddImage("Timer", nullptr, 20, 20, 160, 80, kRed);
    img->type = Image::ImageType::Filled;
    img->fillMethod = Image::FillMethod::Radial360;
    img->fillAmount = 0.25f;
    Frames(1);
    // Counts the whole screen, so it doesn't matter which quadrant is filled: 160 * 80 / 4 is 3200
    // pixels, one quadrant of 80 x 40. The slack of 80 is one row of that quadrant.
    int red = Count({0, 0, W, H}, kRed);
    EXPECT_NEAR(red, 160 * 80 / 4, 80);
}

TEST_F(UiRenderTest, MaskClipsItsChildrenToItsGraphic) {
    // The mask covers 50..100 on both axes. The child starts at 50 - 40 = 10 and ends at 140, so
    // it overshoots by 40 pixels on each side.
    Image* maskImg = AddImage("Mask", nullptr, 50, 50, 50, 50, {1, 1, 1, 1});
    auto* mask = maskImg->node().AddScript<Mask>();
    mask->showMaskGraphic = false;
    // The child spills over the mask on every side.
    AddImage("Child", &maskImg->node(), -40, -40, 130, 130, kGreen);
    AddImage("After", nullptr, 150, 150, 20, 20, kRed);  // after the mask: not clipped
    Frames(1);
    EXPECT_EQ(Count({50, 50, 50, 50}, kGreen), 50 * 50);
    // Together with the count before it this pins the clip exactly: the mask's square is full of
    // green, and the screen holds no more green than that square.
    EXPECT_EQ(Count({0, 0, W, H}, kGreen), 50 * 50) << "green outside the mask";
    EXPECT_EQ(Count({150, 150, 20, 20}, kRed), 400);
    EXPECT_EQ(Count({0, 0, W, H}, {1, 1, 1, 1}), 0) << "showMaskGraphic off: the mask itself is not drawn";
}

TEST_F(UiRenderTest, NestedMasksClipToTheirIntersection) {
    Image* outer = AddImage("Outer", nullptr, 0, 0, 100, 100, kRed);
    outer->node().AddScript<Mask>();
    // Inner starts at Outer's (50, 50) and reaches 150, past Outer's edge at 100. Leaf covers
    // -50..250 and so fills both masks; what may remain of it is the overlap 50..100, or 50 * 50 =
    // 2500 pixels.
    Image* inner = AddImage("Inner", &outer->node(), 50, 50, 100, 100, {0, 0, 1, 1});
    inner->node().AddScript<Mask>()->showMaskGraphic = false;
    AddImage("Leaf", &inner->node(), -100, -100, 300, 300, kGreen);
    Frames(1);
    EXPECT_EQ(Count({50, 50, 50, 50}, kGreen), 2500);
    EXPECT_EQ(Count({0, 0, W, H}, kGreen), 2500);
    EXPECT_EQ(Count({0, 0, W, H}, kRed), 100 * 100 - 2500) << "the outer mask graphic shows where the leaf doesn't cover it";
}

TEST_F(UiRenderTest, StencilCompNotEqualDrawsOnlyOutsideTheEnclosingMask) {
    Image* maskImg = AddImage("Mask", nullptr, 50, 50, 50, 50, {1, 1, 1, 1});
    maskImg->node().AddScript<Mask>()->showMaskGraphic = false;
    // The offset of -50 cancels the mask's own position, so the raw image covers 0..150 on the
    // screen with the mask's square in its middle.
    auto* raw = AddRect("Inverse", &maskImg->node(), -50, -50, 150, 150)->node().AddScript<RawImage>();
    raw->color = kGreen;
    auto* mat = AssetDatabase::Current().Adopt(std::make_unique<Material>("UI"));
    // The material's compare setting turns the clipping inside out: the square inside the mask
    // stays free of green and the rest of the raw image is drawn, 22500 - 2500 = 20000 pixels.
    mat->SetInt("_StencilComp", 6);
    raw->material = Ref<Asset>(mat);
    Frames(1);
    EXPECT_EQ(Count({50, 50, 50, 50}, kGreen), 0);
    EXPECT_EQ(Count({0, 0, W, H}, kGreen), 150 * 150 - 2500);
}

TEST_F(UiRenderTest, RawImageShowsACameraRenderTexture) {
    auto* rt = AssetDatabase::Current().Adopt(std::make_unique<RenderTexture>(32, 32));
    Camera* cam = AddCamera({0, 0, -5}, {0, 1, 0, 1});
    // The camera draws into the texture instead of the screen, so its green clear can reach the
    // screen only through the raw image. One frame is enough, which needs the camera's picture to
    // be ready before the UI pass samples it.
    cam->targetTexture = Ref<RenderTexture>(rt);
    auto* raw = AddRect("View", nullptr, 10, 10, 64, 64)->node().AddScript<RawImage>();
    raw->texture = Ref<Asset>(rt);
    Frames(1);
    EXPECT_EQ(Count({10, 10, 64, 64}, kGreen), 64 * 64);
    EXPECT_EQ(CountOutside({10, 10, 64, 64}, kBlack), 0);
}

TEST_F(UiRenderTest, TextDrawsInsideItsRectangleOnly) {
    auto* t = AddRect("Label", nullptr, 20, 100, 160, 60)->node().AddScript<Text>();
    t->text = "Tap to start";
    t->fontSize = 24;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = {1, 1, 1, 1};
    Frames(1);
    Rect box{20, 100, 160, 60};
    // CountScreen takes two corners, not a size: 20 + 160 = 180 and 100 + 60 = 160. The threshold
    // of 0.5 leaves out the faint edge pixels of the glyphs, while CountOutside below still
    // catches faint ones that stray out of the box.
    int inside = CountScreen(20, 100, 180, 160, [](Color c) { return c.r > 0.5f; });
    EXPECT_GT(inside, 150) << "the glyphs cover some of the box";
    EXPECT_LT(inside, 160 * 60 / 2) << "but far from all of it";
    EXPECT_EQ(CountOutside(box, kBlack), 0);
    // Centred: ink on both halves.
    EXPECT_GT(CountScreen(20, 100, 100, 160, [](Color c) { return c.r > 0.5f; }), 50);
    EXPECT_GT(CountScreen(100, 100, 180, 160, [](Color c) { return c.r > 0.5f; }), 50);
}

TEST_F(UiRenderTest, UnchangedTextCostsNoRasterisationOrLayout) {
    auto* t = AddRect("Label", nullptr, 0, 0, 200, 50)->node().AddScript<Text>();
    t->text = "Level 12";
    t->fontSize = 30;
    Frames(1);
    // Held by reference, so each later read sees the figures of the latest frame; textLayouts
    // falls back to 0 without being fetched again.
    const RenderStats& s = eng->GetSystem<RenderSystem>()->stats();
    EXPECT_EQ(s.textLayouts, 1);
    // The atlas is shared and its counter keeps growing, so the test compares with this snapshot
    // and not with a fixed number.
    uint64_t glyphs = GlyphAtlas::Shared().rasterisedCount();
    Frames(3);
    EXPECT_EQ(GlyphAtlas::Shared().rasterisedCount(), glyphs);
    EXPECT_EQ(s.textLayouts, 0);
    EXPECT_EQ(s.glyphsRasterised, 0);
    // A new string lays out again; glyphs already in the atlas are not rasterised again.
    t->text = "Level 21";
    // The new string has the same characters at the same size, only in another order, so every
    // glyph it needs is already there.
    Frames(1);
    EXPECT_EQ(s.textLayouts, 1);
    EXPECT_EQ(GlyphAtlas::Shared().rasterisedCount(), glyphs);
}

// Texts that come and go (a level's labels) do not pile up in the layout cache.
TEST_F(UiRenderTest, LayoutsOfDestroyedTextsAreLetGo) {
    // Each round draws 40 labels and destroys them, 400 in all. A cache that kept them would end
    // at 400 or more, so a bound of 200 shows that earlier rounds were dropped while leaving room
    // for entries that linger a little.
    for (int round = 0; round < 10; ++round) {
        std::vector<engine::Node*> made;
        for (int i = 0; i < 40; ++i) {
            auto* t = AddRect("Label", nullptr, 0, 0, 100, 40)->node().AddScript<Text>();
            t->text = "x";
            made.push_back(&t->node());
        }
        Frames(1);
        for (auto* n : made) eng->Destroy(n);
        // Gives the engine a frame after the destruction before the next round adds its labels.
        Frames(1);
    }
    EXPECT_LT(engine::UiRenderer::CachedTextLayouts(), 200u) << "400 texts were drawn and destroyed";
}

// A panel popping in scales its texts: the glyphs shrink with it, lines do not re-wrap, and
// the layout is not made again for each step of the animation.
TEST_F(UiRenderTest, AScaledParentStretchesItsTextWithoutANewLayout) {
    auto* panel = AddRect("Panel", nullptr, 0, 0, 200, 100);
    auto* t = AddRect("Label", &panel->node(), 0, 0, 200, 100)->node().AddScript<Text>();
    t->text = "TAP TO PLAY";
    t->fontSize = 30;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = {1, 1, 1, 1};
    Frames(1);
    // Reads the screen as the last frame left it, so it must be called after Frames.
    auto ink = [&] { return CountScreen(0, 0, W, H, [](Color c) { return c.r > 0.5f; }); };
    const double full = ink();
    // The comparisons below are ratios of this number and mean nothing without enough ink to start
    // from.
    ASSERT_GT(full, 200);
    const RenderStats& s = eng->GetSystem<RenderSystem>()->stats();
    // The panel's pivot is its lower-left corner, which is also the canvas's, so it shrinks
    // towards that corner and stays on the screen.
    panel->node().transform.SetLocalScale({0.5f, 0.5f, 1});
    Frames(1);
    EXPECT_EQ(s.textLayouts, 0);
    const double half = ink();
    // Half the width and half the height give 0.25 of the area. If the full text had 1000 bright
    // pixels, anything from 150 to 400 would pass, which leaves room for softened edges on small
    // glyphs.
    EXPECT_GT(half, full * 0.15) << "the same glyphs at half size cover about a quarter";
    EXPECT_LT(half, full * 0.4) << "a re-wrapped layout at full glyph size would cover as much as before";
}

TEST_F(UiRenderTest, RichTextColourTagsColourTheirGlyphs) {
    auto* t = AddRect("Label", nullptr, 0, 0, 200, 60)->node().AddScript<Text>();
    t->text = "<color=#ff0000>AAAA</color>";
    t->fontSize = 40;
    Frames(1);
    int red = CountScreen(0, 0, W, H, [](Color c) { return c.r > 0.5f && c.g < 0.1f; });
    // Pure red ink has no green in it, so a pixel with green above 0.3 must come from something
    // other than the tagged letters.
    int other = CountScreen(0, 0, W, H, [](Color c) { return c.g > 0.3f; });
    EXPECT_GT(red, 100);
    EXPECT_EQ(other, 0) << "the tags themselves are not drawn";
}

TEST_F(UiRenderTest, WidgetsShareBatches) {
    // Neighbours are 3 pixels apart and 10 wide, so they overlap by 7. Overlap alone must not
    // split the batch.
    for (int i = 0; i < 50; ++i) AddImage("I" + std::to_string(i), nullptr, static_cast<float>(i * 3), 0, 10, 10, kRed);
    Frames(1);
    const RenderStats& s = eng->GetSystem<RenderSystem>()->stats();
    EXPECT_EQ(s.uiElements, 50);
    EXPECT_EQ(s.uiDrawCalls, 1) << "plain images need no state change";
}

// FillPolygon works in a unit square and needs no screen, so this test does without the fixture
// and runs even where drawing is skipped.
TEST(UiFillPolygon, QuarterRadialIsTheBottomLeftQuadrant) {
    auto poly = UiRenderer::FillPolygon(static_cast<int>(Image::FillMethod::Radial360), 0, 0.25f, true);
    // Shoelace area.
    float area = 0;
    // The sum is twice the signed area and its sign depends on the winding, hence the absolute
    // value and the halving. A square of side 0.5 at the origin sums to 0.5, giving 0.25. The
    // modulo joins the last point to the first.
    for (size_t i = 0; i < poly.size(); ++i) {
        Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        area += a.x * b.y - b.x * a.y;
    }
    EXPECT_NEAR(std::abs(area) / 2, 0.25f, 1e-4f);
    // The area alone would accept any quadrant; keeping every point at or below 0.5 on both axes
    // leaves the bottom-left one.
    for (Vec2 p : poly) {
        EXPECT_LE(p.x, 0.5f + 1e-4f);
        EXPECT_LE(p.y, 0.5f + 1e-4f);
    }
}

}  // namespace
