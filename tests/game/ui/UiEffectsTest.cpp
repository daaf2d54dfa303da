// The UI colour and mask helpers: the white flash, the inverted mask texture, fitting an image
// inside its parent, and the pointer-over-UI test.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/input/Input.h"
#include "game/core/CoroutineActions.h"
#include "game/ui/CanvasExtension.h"
#include "game/ui/ImageToParentSize.h"
#include "game/ui/InverseMask.h"
#include "game/ui/InvserseRawImageMask.h"
#include "game/ui/UIColorInvert.h"
#include "game/ui/UIRaycaster.h"
#include "support/TestEngine.h"

using engine::Vec2;

namespace {

// Checks the flash, mask, fitting and pointer helpers on a small canvas built in code instead of a
// loaded scene. SetUp adds the CoroutineActions node and a canvas on a 400 by 400 screen, and the
// helper methods put rectangles, textures and sprites on it. A test then calls the code under test
// or injects pointer input, steps frames where time matters, and compares pixels, sizes or
// material values. Flashes are not independent of each other: starting one affects another that is
// running, so the order and spacing of frames in those tests matter.
class UiEffectsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AddNode("CoroutineActions")->AddScript<CoroutineActions>();
        canvasNode = AddNode("Canvas");
        auto* canvas = canvasNode->AddScript<engine::Canvas>();
        // Without scaling, one canvas unit is one screen pixel, so the points given to Tap and
        // InjectPointerMove can be read directly against the rectangles' positions.
        canvas->scaleWithScreenSize = false;
        eng->SetScreenSize(400, 400);
    }
    // A null parent means the canvas. Both anchors lie on the same corner, so sizeDelta is the
    // full size and not a difference from the parent's, and with the pivot there too `pos` is the
    // rectangle's own corner.
    engine::RectTransform* AddRect(const std::string& name, engine::Node* parent, Vec2 pos, Vec2 size) {
        engine::Node* n = AddNode(name, parent ? parent : canvasNode);
        auto* rt = n->AddScript<engine::RectTransform>();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition(pos);
        rt->SetSizeDelta(size);
        return rt;
    }
    // The asset database takes over the texture, so callers hold a plain pointer they must not
    // delete. It starts fully transparent, which lets a test set only the pixels that form its
    // shape.
    engine::Texture* NewTexture(int w, int h) {
        auto* t = engine::AssetDatabase::Current().Adopt(std::make_unique<engine::Texture>(w, h));
        t->Fill({0, 0, 0, 0});
        return t;
    }
    engine::Sprite* SpriteOf(engine::Texture* t) {
        return engine::Sprite::Create(t, {0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())}, {0.5f, 0.5f});
    }
    UIColorInvert* AddFlash(const std::string& name, Vec2 pos) {
        auto* img = AddRect(name, nullptr, pos, {50, 50})->node().AddScript<engine::Image>();
        auto* flash = img->node().AddScript<UIColorInvert>();
        // Speed 6 moves the amount by 0.1 per frame in the tests, which fits frames of 1/60
        // second: 6 / 60 = 0.1.
        flash->blinkSpeed = 6;
        flash->isClickable = true;
        return flash;
    }
    // Reads the amount the image is drawn with, to be compared with the script's own `value`.
    float White(UIColorInvert* f) { return f->material->GetFloat("_OverrideWhite"); }

    engine::Node* canvasNode = nullptr;
};

TEST_F(UiEffectsTest, FlashClimbsFromWhereItIsHoldsAndFallsBackOnItsOwnMaterial) {
    UIColorInvert* a = AddFlash("A", {0, 0});
    auto* image = a->GetScript<engine::Image>();
    ASSERT_TRUE(a->material);
    EXPECT_EQ(image->materialAs<engine::Material>(), a->material.get()) << "the image draws with its private copy";
    Frames(1);
    a->value = 0.4f;
    a->Blink();  // the first step runs inside the call
    EXPECT_NEAR(a->value, 0.4f + 0.1f, 1e-4f) << "climbs from 0.4, not from 0";
    EXPECT_NEAR(White(a), a->value, 1e-6f);
    int frames = 0;
    // The limit of 100 frames keeps a flash that never reaches white from hanging the test; the
    // frame count below then fails instead.
    while (a->value < 1 && frames < 100) {
        Frames(1);
        ++frames;
    }
    // One frame of tolerance is allowed because adding 0.1 repeatedly in floats can end just under
    // 1 and need another step.
    EXPECT_NEAR(frames, 5, 1) << "about (1 - 0.5) / 0.1 frames to full white";
    // Compared exactly, because the climb has to end on 1 itself and not part of a step beyond it.
    EXPECT_EQ(White(a), 1.0f);
    Frames(2);  // the 0.02 s hold
    float peak = a->value;
    Frames(30);
    EXPECT_LE(a->value, peak);
    EXPECT_EQ(a->value, 0.0f);
    EXPECT_EQ(White(a), 0.0f);
}

TEST_F(UiEffectsTest, AFlashStartedElsewhereStopsTheRunningOneWhereItIs) {
    UIColorInvert* a = AddFlash("A", {0, 0});
    UIColorInvert* b = AddFlash("B", {100, 0});
    Frames(1);
    Tap({25, 25});  // press A: a flash starts
    Frames(1);
    const float aStopped = a->value;
    // A must be caught part of the way up: at 0 or 1 a stopped flash would look the same as one
    // that had not begun or had reached its top.
    ASSERT_GT(aStopped, 0);
    ASSERT_LT(aStopped, 1);
    Tap({125, 25});  // press B in a later frame
    EXPECT_GT(b->value, 0) << "B flashes";
    Frames(20);
    EXPECT_EQ(a->value, aStopped) << "A keeps the amount it had";

    // Two starts in one frame: the second does not run.
    a->value = 0;
    b->value = 0;
    // Time for the earlier flashes to run out, so that the two starts below meet no other flash
    // and B's amount is at 0 for the last check.
    Frames(30);
    a->Blink();
    b->Blink();
    Frames(1);
    EXPECT_GT(a->value, 0);
    EXPECT_EQ(b->value, 0);
}

TEST_F(UiEffectsTest, InverseMaskCutsTheShapeOutOfAWhiteFrameTwiceItsSize) {
    engine::Texture* src = NewTexture(100, 50);
    for (int y = 10; y < 20; ++y)
        for (int x = 30; x < 40; ++x) src->SetPixel(x, y, {1, 0, 0, 0.5f});
    // Two opposite corners are marked so that the result shows both where the shape begins and
    // where it ends.
    src->SetPixel(0, 0, {1, 1, 1, 1});
    src->SetPixel(99, 49, {1, 1, 1, 1});
    auto* target = AddRect("Shape", nullptr, {0, 0}, {100, 50})->node().AddScript<engine::Image>();
    target->sprite = engine::Ref<engine::Asset>(SpriteOf(src));

    auto maskNode = std::make_unique<engine::Node>("Inverse");
    maskNode->AddScript<engine::RectTransform>();
    auto* im = maskNode->AddScript<InverseMask>();
    // Has to be set before the node joins the canvas, because the mask texture is built from this
    // image at that moment.
    im->targetImage = engine::Ref<engine::Image>(target);
    canvasNode->AddChild(std::move(maskNode));
    // Created when added under an active parent of the scene.
    ASSERT_TRUE(im->_newTexture) << log.Dump();
    engine::Texture* t = im->_newTexture.get();
    // Twice the source's 100 by 50, with the shape in the middle: the border is half the source's
    // size on each side, which gives the offset (50, 25) used below.
    EXPECT_EQ(t->width(), 200);
    EXPECT_EQ(t->height(), 100);
    EXPECT_TRUE(t->mipmaps());
    EXPECT_EQ(t->format(), src->format());
    const engine::Color white{1, 1, 1, 1}, clear{0, 0, 0, 0};
    EXPECT_EQ(t->GetPixel(50, 25), clear) << "the source's (0, 0) lands at (50, 25)";
    EXPECT_EQ(t->GetPixel(149, 74), clear) << "and its (99, 49) at (149, 74)";
    // Taking off the offset gives (85 - 50, 40 - 25) = (35, 15), inside the half-transparent red
    // block, so a partly opaque pixel of another colour is cut out completely too.
    EXPECT_EQ(t->GetPixel(85, 40), clear);
    EXPECT_EQ(t->GetPixel(51, 25), white) << "transparent source pixels turn opaque white";
    // The outer corners of the frame, and the pixels diagonally just outside the shape's first and
    // last corners.
    for (auto [x, y] : {std::pair{0, 0}, {49, 24}, {150, 75}, {199, 99}}) EXPECT_EQ(t->GetPixel(x, y), white) << x << "," << y;

    // The test gave the node only a rectangle and the InverseMask, so the image and the mask found
    // here came with that script.
    auto* image = im->GetScript<engine::Image>();
    ASSERT_TRUE(image);
    EXPECT_EQ(im->_selfImage.get(), image);
    auto* sprite = image->spriteAs<engine::Sprite>();
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture.get(), t);
    EXPECT_EQ(sprite->pivot, Vec2(0.5f, 0.5f));
    auto* mask = im->GetScript<engine::Mask>();
    ASSERT_TRUE(mask);
    // The white frame only supplies the shape for masking and is not itself drawn.
    EXPECT_FALSE(mask->showMaskGraphic);
}

TEST_F(UiEffectsTest, InverseRawImageAsksForAFreshNotEqualMaterialEachTime) {
    auto* shared = engine::AssetDatabase::Current().Adopt(std::make_unique<engine::Material>("UI"));
    // A marker value: finding it on the returned material shows that the copy keeps the shared
    // material's settings.
    shared->SetFloat("_OverrideWhite", 0.25f);
    auto* raw = AddRect("Raw", nullptr, {0, 0}, {10, 10})->node().AddScript<InvserseRawImageMask>();
    raw->material = engine::Ref<engine::Asset>(shared);
    auto* first = dynamic_cast<engine::Material*>(raw->GetMaterialForRendering());
    ASSERT_TRUE(first);
    EXPECT_NE(first, shared);
    // 6 is the not-equal stencil comparison, which lets the image draw outside the mask's shape
    // instead of inside it.
    EXPECT_EQ(first->GetInt("_StencilComp"), 6);
    EXPECT_EQ(first->GetFloat("_OverrideWhite"), 0.25f);
    EXPECT_FALSE(shared->ints().count("_StencilComp")) << "the shared material is untouched";
    auto* second = dynamic_cast<engine::Material*>(raw->GetMaterialForRendering());
    EXPECT_EQ(second->GetInt("_StencilComp"), 6);
    EXPECT_TRUE(dynamic_cast<engine::RawImage*>(raw)) << "still a raw image for the renderer";
}

TEST_F(UiEffectsTest, SizeToParentKeepsTheTexturesAspectInsideTheParent) {
    const struct {
        const char* name;
        Vec2 parent;
        float turn, padding;
        // The texture is 2:1. In a 400 by 100 parent full width would need a height of 200, so
        // height decides and gives 200 by 100. A quarter turn swaps the parent's sides to 100 by
        // 400, which gives 100 by 50. Padding 0.1 leaves 0.9 of the room: 360 by 180.
        Vec2 expected;
    } cases[] = {
        {"width-limited", {400, 400}, 0, 0, {400, 200}},
        {"height-limited", {400, 100}, 0, 0, {200, 100}},
        {"quarter turn", {400, 100}, 90, 0, {100, 50}},
        {"three-quarter turn", {400, 100}, 270, 0, {100, 50}},
        {"padding", {400, 400}, 0, 0.1f, {360, 180}},
    };
    engine::Texture* tex = NewTexture(200, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* parent = AddRect(c.name, nullptr, {0, 0}, c.parent);
        auto* imgRect = AddRect("Img", &parent->node(), {0, 0}, {10, 10});
        // The turn is set before fitting, since the fit reads it to decide which parent side
        // limits the width.
        imgRect->transform().SetLocalEulerAngles({0, 0, c.turn});
        auto* img = imgRect->node().AddScript<engine::Image>();
        img->sprite = engine::Ref<engine::Asset>(SpriteOf(tex));
        CanvasExtension::SizeToParent(*img, c.padding);
        EXPECT_NEAR(imgRect->sizeDelta().x, c.expected.x, 1e-3f);
        EXPECT_NEAR(imgRect->sizeDelta().y, c.expected.y, 1e-3f);
        // The raw image does the same from its texture.
        auto* rawRect = AddRect("Raw", &parent->node(), {0, 0}, {10, 10});
        rawRect->transform().SetLocalEulerAngles({0, 0, c.turn});
        auto* raw = rawRect->node().AddScript<engine::RawImage>();
        raw->texture = engine::Ref<engine::Asset>(tex);
        CanvasExtension::SizeToParent(*raw, c.padding);
        EXPECT_NEAR(rawRect->sizeDelta().x, c.expected.x, 1e-3f);
        EXPECT_NEAR(rawRect->sizeDelta().y, c.expected.y, 1e-3f);
    }
    // No parent rectangle: nothing happens. The script form fits once, when created.
    auto loose = std::make_unique<engine::Node>("Loose");
    auto* looseImg = loose->AddScript<engine::Image>();
    looseImg->sprite = engine::Ref<engine::Asset>(SpriteOf(tex));
    loose->AddScript<ImageToParentSize>();
    engine::Node* looseNode = eng->AddToScene(std::move(loose), scene);
    // A fit to the 2:1 texture could not give a square, so this is the size the rectangle already
    // had.
    EXPECT_EQ(looseNode->GetScript<engine::RectTransform>()->sizeDelta(), Vec2(100, 100));

    auto fitted = std::make_unique<engine::Node>("Fitted");
    fitted->AddScript<engine::RectTransform>();
    fitted->AddScript<engine::Image>()->sprite = engine::Ref<engine::Asset>(SpriteOf(tex));
    // Set before the node joins the scene because the fit runs only then. Half of 400 is left, so
    // the width is 200 and the 2:1 texture makes the height 100.
    fitted->AddScript<ImageToParentSize>()->padding = 0.5f;
    engine::Node* box = AddRect("Box", nullptr, {0, 0}, {400, 400})->node().AddChild(std::move(fitted));
    EXPECT_EQ(box->GetScript<engine::RectTransform>()->sizeDelta(), Vec2(200, 100));
}

TEST_F(UiEffectsTest, RaycastedUiSkipsNodesByName) {
    // The parts are added one at a time. Without a raycaster, and then without an event system,
    // the answer is false with an error in the log, so false alone does not mean that the pointer
    // is off the UI.
    EXPECT_FALSE(UIRaycaster::IsRaycastedUI());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cant find any graphic raycaster")) << log.Dump();
    canvasNode->AddScript<engine::GraphicRaycaster>();
    EXPECT_FALSE(UIRaycaster::IsRaycastedUI());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cant find any event system")) << log.Dump();
    AddNode("EventSystem")->AddScript<engine::EventSystem>();

    AddRect("Background", nullptr, {0, 0}, {100, 100})->node().AddScript<engine::Image>();
    AddRect("Button", nullptr, {200, 0}, {100, 100})->node().AddScript<engine::Image>();
    // Overlaps Button from (250, 50) to (300, 100). The point (260, 60) is therefore on both,
    // while (220, 20) is on Button alone.
    AddRect("Badge", nullptr, {250, 50}, {100, 100})->node().AddScript<engine::Image>();
    const struct {
        Vec2 at;
        std::vector<std::string> skips;
        bool expected;
    } cases[] = {
        {{50, 50}, {}, true},
        {{50, 50}, {"Background"}, false},
        {{260, 60}, {"Background"}, true},
        {{260, 60}, {"Button", "Badge"}, false},
        {{220, 20}, {"Badge"}, true},
        {{380, 380}, {}, false},
    };
    for (const auto& c : cases) {
        engine::Input::InjectPointerMove(c.at);
        // The injected position needs a frame to take effect before the UI is asked about it.
        Frames(1);
        EXPECT_EQ(UIRaycaster::IsRaycastedUI(c.skips), c.expected) << c.at.x << "," << c.at.y;
    }
    engine::Input::InjectPointerMove({50, 50});
    Frames(1);
    // A single name can be passed in place of a list. The call after it, at the same point with
    // nothing skipped, shows that the name alone made this one false.
    EXPECT_FALSE(UIRaycaster::IsRaycastedUI(std::string("Background")));
    EXPECT_TRUE(UIRaycaster::IsRaycastedUI());
}

}  // namespace
