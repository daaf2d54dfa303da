/*
 * Checks how rectangles are laid out on a canvas: from anchors, pivot, position and size to a
 * rectangle in canvas units, and from there to screen pixels through the canvas's scale factor.
 * Most tests change a rectangle, its node or the screen and compare the result with numbers worked
 * out by hand for a 1080 x 1920 reference. Others watch the canvas's counters to see how much work
 * a change causes, or follow the draw order of graphics as nodes move. Some read results straight
 * after a change and others run a frame first, since the counters are compared across whole
 * frames.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiFixture.h"

using engine::Rect;
using engine::Vec2;
using engine::Vec3;

namespace {

::testing::AssertionResult Near(const Rect& got, const Rect& want, float tol = 0.01f) {
    // All four numbers must agree within the tolerance. A NaN fails too, because comparing it
    // gives false.
    if (std::abs(got.x - want.x) <= tol && std::abs(got.y - want.y) <= tol && std::abs(got.width - want.width) <= tol &&
        std::abs(got.height - want.height) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << want.x << ", " << want.y << ", " << want.width << ", " << want.height
                                         << ") got (" << got.x << ", " << got.y << ", " << got.width << ", " << got.height << ")";
}

class RectTransformTest : public UiTest {};

// One placement with its expected result on two screens. Both canvases are 1080 units wide and
// only the height grows, from 1920 to 1560 / (2/3) = 2340, so x and width match in the two
// columns.
struct RectCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    Rect atReference;  // canvas rect on 1080 x 1920 (scale 1)
    Rect atTall;       // canvas rect on 720 x 1560 (scale 2/3, canvas 1080 x 2340)
};

TEST_F(RectTransformTest, AnchorsPivotAndSizeGiveTheCanvasAndScreenRectangles) {
    // An axis with equal anchors takes its size from the size field; a stretched one adds that
    // field to the parent's extent, so -100 gives 1080 - 100 = 980 with 50 on each side. The pivot
    // is the point being placed: the top-left case has y = 1920 - 30 - 50 = 1840, and on the tall
    // canvas 2340 - 80 = 2260.
    const RectCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 200, 100}, {440, 1120, 200, 100}},
        {"centred, offset", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -50}, {200, 100}, {540, 860, 200, 100}, {540, 1070, 200, 100}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -100}, {50, 50, 980, 1820}, {50, 50, 980, 2240}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50}, {20, 1840, 100, 50}, {20, 2260, 100, 50}},
        {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {300, 80}, {770, 10, 300, 80}, {770, 10, 300, 80}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200}, {0, 1720, 1080, 200}, {0, 2140, 1080, 200}},
        {"pivot off centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 100}, {540, 960, 200, 100}, {540, 1170, 200, 100}},
    };
    for (const RectCase& c : cases) {
        // The previous case left the screen at 720 x 1560, so each one starts by restoring the
        // reference size.
        eng->SetScreenSize(1080, 1920);
        auto* rt = AddRect(c.name, nullptr, c.pos, c.size);
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetPivot(c.pivot);
        EXPECT_TRUE(Near(rt->canvasRect(), c.atReference)) << c.name << " at 1080x1920";
        // At the reference size the scale is 1, so canvas and screen rectangles are the same
        // numbers.
        EXPECT_TRUE(Near(rt->screenRect(), c.atReference)) << c.name << " at 1080x1920 (screen)";

        eng->SetScreenSize(720, 1560);
        // The scale follows the width here. No frame runs between the size change and the reads
        // below, so they must give the new values without waiting for one. The centred case
        // becomes 440 * 2/3 = 293.33 pixels in x and 1120 * 2/3 = 746.67 in y.
        const float s = 720.0f / 1080.0f;
        EXPECT_NEAR(canvas->scaleFactor(), s, 1e-5f);
        EXPECT_TRUE(Near(rt->canvasRect(), c.atTall)) << c.name << " at 720x1560";
        const Rect screen{c.atTall.x * s, c.atTall.y * s, c.atTall.width * s, c.atTall.height * s};
        EXPECT_TRUE(Near(rt->screenRect(), screen)) << c.name << " at 720x1560 (screen)";
        eng->DestroyImmediate(&rt->node());
    }
}

TEST_F(RectTransformTest, ParentsSizeScaleAndRotationCarryToChildren) {
    auto* parent = AddRect("Parent", nullptr, {0, 0}, {400, 400});
    // With the size at zero the rectangle is exactly its anchors' span: the lower-left 200 x 200
    // of a parent that covers 340..740 by 760..1160.
    auto* quarter = AddRect("Quarter", &parent->node(), {0, 0}, {0, 0});
    quarter->SetAnchorMin({0, 0});
    quarter->SetAnchorMax({0.5f, 0.5f});
    EXPECT_TRUE(Near(quarter->canvasRect(), {340, 760, 200, 200}));

    // The parent shrinks about its central pivot at (540, 960), so its corner moves in to (440,
    // 860), and the child's corner with it.
    parent->node().transform.SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_TRUE(Near(parent->canvasRect(), {440, 860, 200, 200}));
    EXPECT_TRUE(Near(quarter->canvasRect(), {440, 860, 100, 100}));

    parent->node().transform.SetLocalScale({1, 1, 1});
    parent->node().transform.SetLocalEulerAngles({0, 0, 90});
    auto* bar = AddRect("Bar", &parent->node(), {0, 0}, {200, 100});
    // A turned rectangle is reported by its upright bounds: 200 x 100 at 90 degrees takes up 100 x
    // 200 around (540, 960), so it starts at 540 - 50 and 960 - 100.
    EXPECT_TRUE(Near(bar->canvasRect(), {490, 860, 100, 200}));

    parent->node().transform.SetLocalScale({0, 0, 1});
    // A zero scale can't be inverted to map a point back into the rectangle. Even the centre, the
    // very point the bar collapses to, must count as a miss.
    EXPECT_FALSE(bar->hasArea());
    EXPECT_FALSE(bar->ContainsScreenPoint({540, 960}));
}

TEST_F(RectTransformTest, ExpandKeepsTheWholeReferenceOnScreenAndShrinkFillsIt) {
    using Mode = engine::Canvas::ScreenMatchMode;
    // Expected scales are the smaller and the larger of the two fits. For 960 x 540 the width fit
    // is 960 / 1080 = 0.888889 and the height fit 540 / 1920 = 0.28125; Expand takes the second,
    // Shrink the first.
    struct Case {
        engine::Vec2 screen;
        float expand, shrink;
    } cases[] = {
        {{540, 960}, 0.5f, 0.5f},           // the reference's own shape
        {{960, 540}, 0.28125f, 0.888889f},  // landscape: height decides the expanded canvas
        {{1080, 1080}, 0.5625f, 1.0f},      // square
        {{540, 3840}, 0.5f, 2.0f},          // very tall
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        const float e = engine::Canvas::ComputeScaleFactor(c.screen, {1080, 1920}, 0.5f, Mode::Expand);
        EXPECT_NEAR(e, c.expand, 1e-5f);
        // The reference scaled by the Expand factor must fit the screen on both axes; the small
        // slack absorbs float rounding.
        EXPECT_LE(1080 * e, c.screen.x + 1e-3f);
        EXPECT_LE(1920 * e, c.screen.y + 1e-3f);
        EXPECT_NEAR(engine::Canvas::ComputeScaleFactor(c.screen, {1080, 1920}, 0.5f, Mode::Shrink), c.shrink, 1e-5f);
    }
    canvas->screenMatchMode = Mode::Expand;
    eng->SetScreenSize(960, 540);
    // The canvas is the screen divided by the scale: 540 / 0.28125 = 1920 high and 960 / 0.28125 =
    // about 3413 wide, so it never drops below the reference.
    EXPECT_NEAR(canvas->canvasSize().y, 1920, 1e-2f);
    EXPECT_GE(canvas->canvasSize().x, 1080);
}

TEST_F(RectTransformTest, MatchWidthOrHeightBlendsTheFits) {
    // Width fit 0.5, height fit 2: geometric blend at 0.5 is 1.
    EXPECT_NEAR(engine::Canvas::ComputeScaleFactor({540, 3840}, {1080, 1920}, 0), 0.5f, 1e-6f);
    EXPECT_NEAR(engine::Canvas::ComputeScaleFactor({540, 3840}, {1080, 1920}, 1), 2.0f, 1e-6f);
    // A plain average of the two fits would give 1.25 here, so this value tells the geometric
    // blend apart from it.
    EXPECT_NEAR(engine::Canvas::ComputeScaleFactor({540, 3840}, {1080, 1920}, 0.5f), 1.0f, 1e-6f);
    canvas->matchWidthOrHeight = 1;
    eng->SetScreenSize(1080, 960);
    // Matching the height alone gives 960 / 1920 = 0.5, and the canvas becomes 1080 / 0.5 = 2160
    // wide.
    EXPECT_NEAR(canvas->scaleFactor(), 0.5f, 1e-6f);
    EXPECT_NEAR(canvas->canvasSize().x, 2160, 1e-3f);
    EXPECT_NEAR(canvas->canvasSize().y, 1920, 1e-3f);
}

// Layout is pushed: a clean canvas looks at no rectangle, and a change lays out exactly the
// rectangles below the one it marked. A move in the hierarchy rebuilds the draw list (a look
// at every rectangle) but recomputes only what moved.
TEST_F(RectTransformTest, ACleanCanvasLaysOutNothingAndAChangeExactlyItsSubtree) {
    std::vector<engine::RectTransform*> rects;
    for (int i = 0; i < 20; ++i) rects.push_back(AddRect("R" + std::to_string(i), nullptr, {float(i), 0}, {10, 10}));
    auto* child = AddRect("Child", &rects[3]->node(), {0, 0}, {5, 5});
    auto* grand = AddRect("Grand", &child->node(), {1, 1}, {2, 2});
    // The 20 siblings plus Child and Grand.
    const uint64_t all = 22;  // below the canvas's own rectangle
    // Settles the first layout, so its work isn't charged to the first case.
    Frames(1);
    struct Case {
        const char* name;
        std::function<void()> change;
        uint64_t visits, recomputes;
    };
    // The cases run in order on the same tree and build on each other: setting the size to (6, 6)
    // again costs nothing only because the case before it set that value. Keep the order when
    // adding one.
    const Case cases[] = {
        {"nothing", [] {}, 0, 0},
        {"anchored position: it and all below", [&] { rects[3]->SetAnchoredPosition({7, 7}); }, 3, 3},
        {"anchors", [&] { rects[5]->SetAnchorMin({0.4f, 0.4f}); }, 1, 1},
        {"size: it and its child", [&] { child->SetSizeDelta({6, 6}); }, 2, 2},
        {"the same value again", [&] { child->SetSizeDelta({6, 6}); }, 0, 0},
        {"own scale", [&] { grand->node().transform.SetLocalScale({2, 2, 1}); }, 1, 1},
        {"moved to a screen point", [&] { rects[7]->node().transform.SetPosition({10, 20, 0}); }, 1, 1},
        {"a field written behind the setters",
         [&] {
             auto* f = rects[9]->Type().FindField("sizeDelta");
             *static_cast<Vec2*>(f->address(*rects[9])) = {30, 30};
             // The write above goes straight to memory and marks nothing, so this call is what
             // tells the rectangle to lay itself out again.
             rects[9]->OnFieldsEdited();
         },
         1, 1},
        {"another parent", [&] { rects[10]->node().SetParent(&rects[11]->node()); }, all, 1},
        {"a new screen", [&] { eng->SetScreenSize(540, 960); }, all, all + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters keep growing, so each case is judged by the difference across its own
        // frame.
        const uint64_t visits = canvas->visitCount(), recomputes = canvas->recomputeCount();
        c.change();
        Frames(1);
        EXPECT_EQ(canvas->visitCount() - visits, c.visits);
        EXPECT_EQ(canvas->recomputeCount() - recomputes, c.recomputes);
    }
    // The screen is now 540 x 960 at scale 0.5, yet the canvas is still 1080 x 1920, so these
    // numbers are unaffected. The first is centred at 540 + 7 and 960 + 7; less half its size of
    // 10 that gives (542, 962).
    EXPECT_TRUE(Near(rects[3]->canvasRect(), {542, 962, 10, 10}));
    EXPECT_TRUE(Near(grand->canvasRect(), {546, 966, 4, 4}));   // (1, 1) from its parent's pivot, scaled twice
    EXPECT_TRUE(Near(rects[10]->canvasRect(), {545, 955, 10, 10}));  // kept its place in its new parent
}

TEST_F(RectTransformTest, MovingTheNodeToAScreenPointMovesTheRectangle) {
    // Overlay canvas world units are pixels: a pop-up placed at a screen point sits there.
    eng->SetScreenSize(540, 960);
    Frames(1);  // the canvas takes the new screen in the frame's layout pass
    auto* popup = AddRect("Popup", nullptr, {0, 0}, {100, 100});
    popup->node().transform.SetPosition({100, 200, 0});
    Rect r = popup->screenRect();
    EXPECT_NEAR(r.center().x, 100, 0.01f);
    EXPECT_NEAR(r.center().y, 200, 0.01f);
    // Expressed as an anchored position from the canvas centre, in canvas units (scale 0.5).
    EXPECT_NEAR(popup->anchoredPosition().x, (100 - 270) * 2, 0.01f);
    // The canvas centre is at pixel (270, 480), so the position comes to (-340, -560): the offset
    // in pixels divided by the scale of 0.5.
    EXPECT_NEAR(popup->anchoredPosition().y, (200 - 480) * 2, 0.01f);
    // And the canvas node's world scale is the scale factor.
    EXPECT_NEAR(canvasNode->transform.lossyScale().x, 0.5f, 1e-6f);
}

TEST_F(RectTransformTest, ReorderingSiblingsChangesTheDrawOrder) {
    auto* a = AddImage("A", nullptr, {0, 0}, {10, 10});
    auto* b = AddImage("B", nullptr, {0, 0}, {10, 10});
    auto* c = AddImage("C", &a->node(), {0, 0}, {10, 10});
    // A parent draws first, then its children, then its next sibling, which puts C between A and B
    // although it was added last.
    EXPECT_EQ(a->drawOrder(), 0);
    EXPECT_EQ(c->drawOrder(), 1);
    EXPECT_EQ(b->drawOrder(), 2);
    b->node().SetSiblingIndex(0);
    const auto& list = canvas->graphics();  // the renderer's entry point notices the move
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], b);
    EXPECT_EQ(b->drawOrder(), 0);
    EXPECT_EQ(a->drawOrder(), 1);
    EXPECT_EQ(c->drawOrder(), 2);
    // Only A's image is switched off, not its node, so its child C is still drawn and moves up
    // from 2 to 1. An order of -1 marks a graphic that is not in the list.
    a->SetEnabled(false);
    EXPECT_EQ(a->drawOrder(), -1);
    EXPECT_EQ(c->drawOrder(), 1);
}

TEST_F(RectTransformTest, ANodeMovedIntoTheCanvasJoinsItsLayout) {
    engine::Node* outside = AddNode("Outside");
    auto* rt = outside->AddScript<engine::RectTransform>();
    rt->SetSizeDelta({100, 100});
    auto* img = outside->AddScript<engine::Image>();
    EXPECT_EQ(img->canvas(), nullptr);
    // Passing false lets the node take its place from its anchored values, so it lands in the
    // middle of the canvas: 540 - 50 = 490 and 960 - 50 = 910. The reparenting in the layout test
    // above passes no such argument, and there the rectangle keeps its place on the canvas.
    outside->SetParent(canvasNode, false);
    EXPECT_EQ(rt->canvas(), canvas);
    EXPECT_TRUE(Near(rt->canvasRect(), {490, 910, 100, 100}));
    EXPECT_EQ(img->drawOrder(), 0);
}

}  // namespace
