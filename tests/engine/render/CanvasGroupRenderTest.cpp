// Canvas groups drawn offscreen: a red image inside groups over an opaque white backdrop, so
// each pixel shows the alpha the renderer used.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;
using render_test::Describe;
using render_test::Near;

namespace {

const Color kWhite{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};

// Red at `alpha` over white.
Color RedOverWhite(float alpha) { return {1, 1 - alpha, 1 - alpha, 1}; }

// The groups are nested rectangles whose offsets add up: 20 + 10 + 10 puts the red image at 40,
// and its size of 100 ends it at 140. The tests attach groups to these nodes as they need them.
class CanvasGroupRenderTest : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A skip inside the base SetUp returns from that function alone, so without this check the
        // scene would be built with no renderer behind it.
        if (IsSkipped()) return;
        canvasNode = AddNode("Canvas");
        auto* canvas = canvasNode->AddScript<Canvas>();
        canvas->scaleWithScreenSize = false;  // canvas units are screen pixels
        canvas->constantScaleFactor = 1;
        // The backdrop is the first child, so the nodes added after it are drawn over it.
        AddImage("Backdrop", canvasNode, 0, 0, W, H, kWhite);
        outer = AddRect("Outer", canvasNode, 20, 20, 160, 260);
        inner = AddRect("Inner", outer, 10, 10, 140, 240);
        image = AddImage("Red", inner, 10, 10, 100, 100, kRed);
    }
    // With both anchors and the pivot at zero, the position is the offset from the parent's corner
    // and the size delta is the size itself, so the numbers add up as plain pixels.
    Node* AddRect(const std::string& name, Node* parent, float x, float y, float w, float h) {
        Node* n = AddNode(name, parent);
        auto* rt = n->AddScript<RectTransform>();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition({x, y});
        rt->SetSizeDelta({w, h});
        return n;
    }
    Image* AddImage(const std::string& name, Node* parent, float x, float y, float w, float h, Color c) {
        auto* img = AddRect(name, parent, x, y, w, h)->AddScript<Image>();
        img->color = c;
        return img;
    }
    // The middle of the red image (at 40..140 screen pixels on both axes).
    Color Middle() { return ScreenPixel(90, 90); }
    int UiElements() { return eng->GetSystem<RenderSystem>()->stats().uiElements; }

    Node* canvasNode = nullptr;
    Node* outer = nullptr;
    Node* inner = nullptr;
    Image* image = nullptr;
};

struct BlendCase {
    const char* name;
    float outerAlpha;  // < 0: no group there
    float innerAlpha;
    float ownAlpha;    // a group on the image's own node
    float imageAlpha;  // the image colour's alpha
    float drawnAlpha;  // what the image must blend with
};

class CanvasGroupBlendTest : public CanvasGroupRenderTest, public testing::WithParamInterface<BlendCase> {};

TEST_P(CanvasGroupBlendTest, ImageBlendsOverTheBackdrop) {
    // The drawn alpha is the product of the groups on the way up and the image's own alpha.
    // ThreeLevelsMultiply gives 0.8 * 0.5 * 0.5 = 0.2, which over white shows as (1, 0.8, 0.8).
    const BlendCase& c = GetParam();
    if (c.outerAlpha >= 0) outer->AddScript<CanvasGroup>()->alpha = c.outerAlpha;
    if (c.innerAlpha >= 0) inner->AddScript<CanvasGroup>()->alpha = c.innerAlpha;
    if (c.ownAlpha >= 0) image->node().AddScript<CanvasGroup>()->alpha = c.ownAlpha;
    image->color.a = c.imageAlpha;
    Frames(1);
    EXPECT_TRUE(Near(Middle(), RedOverWhite(c.drawnAlpha))) << Describe(Middle());
    // This point lies inside both group rectangles but outside the image, so it shows that a group
    // paints nothing of its own.
    EXPECT_TRUE(Near(ScreenPixel(150, 200), kWhite)) << "outside the image: " << Describe(ScreenPixel(150, 200));
    // A faded-out image is skipped, not drawn invisibly.
    EXPECT_EQ(UiElements(), c.drawnAlpha > 0 ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Alphas, CanvasGroupBlendTest,
                         testing::Values(BlendCase{"NoGroup", -1, -1, -1, 1, 1}, BlendCase{"OneGroupHalf", 0.5f, -1, -1, 1, 0.5f},
                                         BlendCase{"NestedGroupsMultiply", 0.5f, 0.5f, -1, 1, 0.25f},
                                         BlendCase{"ThreeLevelsMultiply", 0.8f, 0.5f, 0.5f, 1, 0.2f},
                                         BlendCase{"GroupOnTheImagesOwnNode", -1, -1, 0.5f, 1, 0.5f},
                                         BlendCase{"TimesTheColoursAlpha", 0.5f, -1, -1, 0.5f, 0.25f},
                                         BlendCase{"ZeroDrawsNothing", 0, 1, -1, 1, 0}, BlendCase{"InnerZero", 1, 0, -1, 1, 0},
                                         BlendCase{"OvershootClampsToOne", 1.3f, -1, -1, 1, 1}),
                         [](const testing::TestParamInfo<BlendCase>& i) { return i.param.name; });

TEST_F(CanvasGroupRenderTest, TextFadesWithItsGroup) {
    auto* label = AddRect("Label", canvasNode, 0, 150, W, 150)->AddScript<Text>();
    label->text = "WWWW";
    label->fontSize = 60;
    label->color = kRed;
    auto* group = label->node().AddScript<CanvasGroup>();
    // The region starts at row 150, below the red image that ends at 140, so the red found here
    // comes from the text.
    auto redPixels = [&] { return CountScreen(0, 150, W, H, [](Color p) { return Near(p, kRed, 0.05f); }); };
    Frames(1);
    const int solid = redPixels();
    // Without a fair number of solid pixels the comparisons below would prove little.
    ASSERT_GT(solid, 50);
    group->alpha = 0.5f;
    Frames(1);
    EXPECT_EQ(redPixels(), 0);
    // Asking for half the count leaves room for glyph edges, whose blended pixels match neither
    // colour.
    EXPECT_GT(CountScreen(0, 150, W, H, [](Color p) { return Near(p, RedOverWhite(0.5f), 0.05f); }), solid / 2);
    group->alpha = 0;
    Frames(1);
    EXPECT_EQ(CountScreen(0, 150, W, H, [](Color p) { return !Near(p, kWhite, 0.03f); }), 0);
}

TEST_F(CanvasGroupRenderTest, FadedOutMaskInsideAnotherLeavesTheStencilAsItFoundIt) {
    // Outer mask (not shown) > [faded inner mask > child, then a sibling covering the outer
    // mask]. The sibling tests the outer mask's stencil depth, so it shows only where the faded
    // mask lowered the stencil it raised.
    auto* outerMask = AddImage("OuterMask", canvasNode, 0, 150, W, 150, kWhite);
    outerMask->node().AddScript<Mask>()->showMaskGraphic = false;
    auto* innerMask = AddImage("InnerMask", &outerMask->node(), 0, 0, 100, 100, kRed);
    innerMask->node().AddScript<Mask>();
    // The faded mask's graphic need not be drawn, but raising and lowering the stencil must stay
    // in balance. A raise without its lowering would hide the later sibling there.
    innerMask->node().AddScript<CanvasGroup>()->alpha = 0;
    AddImage("InsideFaded", &innerMask->node(), 0, 0, 100, 100, kRed);
    AddImage("After", &outerMask->node(), 0, 0, W, 150, {0, 1, 0, 1});
    Frames(1);
    // The inner mask covers 0 to 100 across and 150 to 250 down, so the first point lies inside
    // it. The second lies outside and shows that the sibling is drawn at all.
    EXPECT_TRUE(Near(ScreenPixel(50, 200), {0, 1, 0, 1})) << "where the faded mask was: " << Describe(ScreenPixel(50, 200));
    EXPECT_TRUE(Near(ScreenPixel(150, 200), {0, 1, 0, 1})) << Describe(ScreenPixel(150, 200));
}

TEST_F(CanvasGroupRenderTest, ClipOnTheGroupsAlphaFadesTheImageIn) {
    // The path is relative to the node that holds the Animation, here Outer. Alpha runs in a
    // straight line from 0 to 1 over half a second.
    auto clipJson = Json::parse(R"({"kind": "clip", "length": 0.5, "curves": [
        {"path": "Inner", "script": "CanvasGroup", "field": "alpha", "keys": [[0, 0], [0.5, 1]], "mode": "linear"}]})");
    auto* clip = AssetDatabase::Current().Adopt(AnimationClip::FromJson(clipJson));
    auto* group = inner->AddScript<CanvasGroup>();
    auto* player = outer->AddScript<Animation>();
    // Play below is then the one start of the clip, and its result can be checked.
    player->playAutomatically = false;
    player->AddClip(clip, "FadeIn");
    ASSERT_TRUE(player->Play("FadeIn"));

    Frames(1);
    EXPECT_LT(group->alpha, 0.1f);
    // The pixel is compared with the alpha the group holds now, not with a fixed number, so the
    // test does not hang on the exact frame step. It also shows that the renderer uses the value
    // animated in that same frame.
    EXPECT_TRUE(Near(Middle(), RedOverWhite(group->alpha))) << Describe(Middle());
    Frames(14);  // about half way
    // The bounds are wide, yet they rule out both ends, so a clip that jumped straight to its last
    // key would fail.
    ASSERT_GT(group->alpha, 0.3f);
    ASSERT_LT(group->alpha, 0.7f);
    EXPECT_TRUE(Near(Middle(), RedOverWhite(group->alpha))) << group->alpha << " drawn as " << Describe(Middle());
    // Long past the end of the clip, the group must still hold the last key's value.
    Frames(30);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_TRUE(Near(Middle(), kRed)) << Describe(Middle());
}

}  // namespace
