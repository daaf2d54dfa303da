// Canvas groups: what their switches do to presses and clicks, and that graphics see groups
// added, switched off, removed or left behind without a frame of delay.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEventSystem.h"

using engine::CanvasGroup;
using engine::Vec2;

namespace {

// Two buttons on the same spot: Back drawn first, Front (inside Outer > Inner) over it.
class CanvasGroupTest : public UiTest {
protected:
    // All four rectangles share one centre, so a single point lies on both buttons, and only draw
    // order and the groups decide which one a tap reaches. The frame at the end lets the canvas
    // build its draw list before a test adds any group.
    void SetUp() override {
        UiTest::SetUp();
        back = AddButton("Back", nullptr, {0, 0}, {300, 300});
        outerNode = &AddRect("Outer", nullptr, {0, 0}, {600, 600})->node();
        innerNode = &AddRect("Inner", outerNode, {0, 0}, {400, 400})->node();
        front = AddButton("Front", innerNode, {0, 0}, {200, 200});
        back->onClick.AddListener([this] { ++backClicks; });
        front->onClick.AddListener([this] { ++frontClicks; });
        Frames(1);
    }
    void TapCentre() { Tap(Screen(Centre())); }

    engine::Button* back = nullptr;
    engine::Button* front = nullptr;
    engine::Node* outerNode = nullptr;
    engine::Node* innerNode = nullptr;
    // Running totals that are not reset between taps, so a test with several taps expects 1, then
    // 2, then 3.
    int backClicks = 0, frontClicks = 0;
};

struct SwitchCase {
    // Used as the suffix of the gtest name, so it has to be unique within the suite and made of
    // letters and digits only.
    const char* name;
    // The table below fills these by position. The inner pair goes to a group on the Front
    // button's own node, not on innerNode.
    bool outerBlocks, outerInteractable, innerBlocks, innerInteractable;
    int front, back;  // clicks expected from one tap
};

class CanvasGroupSwitchTest : public CanvasGroupTest, public testing::WithParamInterface<SwitchCase> {};

// Front sits under both groups and Back under neither. Where the ray goes is settled before anyone
// is asked to accept the click: in BothOff the tap passes Front by, so Front's refusal plays no
// part and Back still counts one click.
TEST_P(CanvasGroupSwitchTest, OneTapOverBothButtons) {
    const SwitchCase& c = GetParam();
    auto* outer = outerNode->AddScript<CanvasGroup>();
    outer->blocksRaycasts = c.outerBlocks;
    outer->interactable = c.outerInteractable;
    auto* inner = front->node().AddScript<CanvasGroup>();  // a group on the button's own node counts too
    inner->blocksRaycasts = c.innerBlocks;
    inner->interactable = c.innerInteractable;
    TapCentre();
    EXPECT_EQ(frontClicks, c.front);
    EXPECT_EQ(backClicks, c.back);
    // Interactable is the AND of both groups and ignores blocksRaycasts: in OuterLetsRaysThrough
    // the tap misses Front, yet Front still reports itself interactable.
    EXPECT_EQ(front->IsInteractable(), c.outerInteractable && c.innerInteractable);
    // A refused or missed tap must not leave Front stuck in its pressed state.
    EXPECT_FALSE(front->isPressed());
    EXPECT_TRUE(back->IsInteractable());
}

INSTANTIATE_TEST_SUITE_P(Switches, CanvasGroupSwitchTest,
                         testing::Values(SwitchCase{"AllOn", true, true, true, true, 1, 0},
                                         // Rays pass through to what lies behind.
                                         SwitchCase{"OuterLetsRaysThrough", false, true, true, true, 0, 1},
                                         SwitchCase{"InnerLetsRaysThrough", true, true, false, true, 0, 1},
                                         // The ray still stops on the front button, which refuses the click.
                                         SwitchCase{"OuterNotInteractable", true, false, true, true, 0, 0},
                                         SwitchCase{"InnerNotInteractable", true, true, true, false, 0, 0},
                                         SwitchCase{"BothOff", false, false, false, false, 0, 1}),
                         [](const testing::TestParamInfo<SwitchCase>& i) { return i.param.name; });

// The taps alternate as the group changes: Front, Back with the group on, Front with it disabled,
// Back with it enabled again, Front once it is destroyed. Each check reads the counter that should
// have moved, so a stale draw list would show up as a click on the wrong button.
TEST_F(CanvasGroupTest, AddingSwitchingOffAndRemovingAGroupTakeEffectAtTheNextTap) {
    TapCentre();
    ASSERT_EQ(frontClicks, 1);

    auto* group = outerNode->AddScript<CanvasGroup>();  // after the draw list was built
    group->blocksRaycasts = false;
    TapCentre();
    EXPECT_EQ(backClicks, 1);

    group->SetEnabled(false);
    TapCentre();
    EXPECT_EQ(frontClicks, 2);

    group->SetEnabled(true);
    TapCentre();
    EXPECT_EQ(backClicks, 2);

    // Unlike the SetEnabled changes above, the removal is given a frame of its own before the next
    // tap.
    engine::Destroy(group);
    Frames(1);
    TapCentre();
    EXPECT_EQ(frontClicks, 3);

    // Out of the group's subtree, the button is hit again.
    outerNode->AddScript<CanvasGroup>()->blocksRaycasts = false;
    TapCentre();
    EXPECT_EQ(backClicks, 3);
    // The new group stays on Outer and keeps letting rays through, so Front can only be hit again
    // because it left that subtree. Front must also be drawn over Back from its new place under
    // the canvas.
    front->node().SetParent(canvasNode, false);
    TapCentre();
    EXPECT_EQ(frontClicks, 4);
}

// groupAlpha is the product of the enabled groups above a graphic, here 0.5 * 0.4 = 0.2, and 1
// when there are none.
TEST_F(CanvasGroupTest, AlphaMultipliesThroughNestedGroupsClampedAndFollowsTheTree) {
    engine::Graphic* g = front->targetGraphic.get();
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->groupAlpha(), 1);

    auto* outer = outerNode->AddScript<CanvasGroup>();
    auto* inner = innerNode->AddScript<CanvasGroup>();
    outer->alpha = 0.5f;
    inner->alpha = 0.4f;
    Frames(1);
    EXPECT_FLOAT_EQ(g->groupAlpha(), 0.2f);
    EXPECT_FLOAT_EQ(back->targetGraphic->groupAlpha(), 1) << "a sibling outside the groups";

    // Values are read live, without a rebuild; out-of-range values clamp.
    const uint64_t rebuilds = canvas->rebuildCount();
    // Each group is clamped before multiplying: 1.7 counts as 1, which gives 0.5 * 1 = 0.5.
    // Clamping only the product would give 0.85.
    inner->alpha = 1.7f;
    EXPECT_FLOAT_EQ(g->groupAlpha(), 0.5f);
    outer->alpha = -1;
    EXPECT_FLOAT_EQ(g->groupAlpha(), 0);
    // The frames give the canvas a chance to rebuild, since an unchanged counter would mean little
    // if read straight after the writes.
    Frames(2);
    EXPECT_EQ(canvas->rebuildCount(), rebuilds) << "animating alpha must not rebuild the draw list";

    outer->alpha = 0.5f;
    inner->SetEnabled(false);
    Frames(1);
    EXPECT_FLOAT_EQ(g->groupAlpha(), 0.5f);

    // Moving the button takes its target graphic out of both groups at once, so no factor is left
    // and the alpha returns to 1.
    front->node().SetParent(canvasNode, false);
    Frames(1);
    EXPECT_FLOAT_EQ(g->groupAlpha(), 1);
}

// All three values in the content differ from the defaults checked on the fresh group at the end,
// so a field that was not read or not copied would show its default and fail.
TEST_F(CanvasGroupTest, ContentSetsEveryFieldAndCopiesKeepThem) {
    auto roots = engine::SceneLoader::LoadRoots(engine::Json::parse(R"([{"name": "Faded", "scripts": [
        {"type": "CanvasGroup", "fields": {"alpha": 0.25, "interactable": false, "blocksRaycasts": false}}]}])"),
                                                "test.json", "/roots");
    ASSERT_EQ(roots.size(), 1u);
    // The scene takes over the loaded root here, which leaves roots[0] empty; the copy is made
    // from the live node.
    engine::Node* loaded = eng->AddToScene(std::move(roots[0]), scene);
    engine::Node* copy = eng->Instantiate(*loaded);
    for (engine::Node* n : {loaded, copy}) {
        auto* g = n->GetScript<CanvasGroup>();
        ASSERT_NE(g, nullptr);
        EXPECT_FLOAT_EQ(g->alpha, 0.25f);
        EXPECT_FALSE(g->interactable);
        EXPECT_FALSE(g->blocksRaycasts);
    }
    auto* fresh = AddNode("Fresh")->AddScript<CanvasGroup>();
    EXPECT_FLOAT_EQ(fresh->alpha, 1);
    EXPECT_TRUE(fresh->interactable);
    EXPECT_TRUE(fresh->blocksRaycasts);
}

// The game's own panel controllers (content/controllers/ui) fade the Content while they pop it.
struct PanelCase {
    const char* name;
    // Path relative to ContentRoot(), which the fixture below points at the content directory of
    // the source tree.
    const char* controller;
    const char* popped;  // the node whose scale pops, below the panel
};

class PanelFadeContentTest : public testing_support::EngineTest, public testing::WithParamInterface<PanelCase> {
protected:
    // The tests load the controllers that ship with the game rather than copies, so editing those
    // files can break them.
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }
};

TEST_P(PanelFadeContentTest, ShowFadesInAndHideFadesOutBackToIdle) {
    // Built off-scene, so the animator meets its controller when the panel goes live.
    auto root = std::make_unique<engine::Node>("Panel");
    // The controllers reach their nodes by name, so Content and Window have to keep these names
    // and this nesting. The one tree serves both controllers.
    engine::Node* content = root->CreateChild("Content");
    content->CreateChild("Window");
    auto* group = content->AddScript<CanvasGroup>();
    auto* animator = root->AddScript<engine::Animator>();
    animator->controller =
        engine::Ref<engine::AnimatorController>(engine::AssetDatabase::Current().Load<engine::AnimatorController>(GetParam().controller));
    engine::Node* panel = eng->AddToScene(std::move(root), scene);
    engine::Node* popped = panel->Find(GetParam().popped);
    ASSERT_NE(popped, nullptr);

    // Idle must already hold the hidden pose, with alpha and scale both 0, before anything sets
    // IsShow.
    Frames(3);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FLOAT_EQ(popped->transform.localScale().x, 0);

    animator->SetBool("IsShow", true);
    // Six frames should land in the middle of the fade and thirty more beyond its end. Retiming
    // the clips or changing the frame step of the fixture may call for new counts here and in the
    // hide half below.
    Frames(6);
    EXPECT_GT(group->alpha, 0.1f);
    EXPECT_LT(group->alpha, 0.9f) << "fades, not switches";
    Frames(30);
    EXPECT_EQ(animator->GetCurrentStateName(), "Show");
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FLOAT_EQ(popped->transform.localScale().x, 1);

    animator->SetBool("IsShow", false);
    Frames(6);
    EXPECT_GT(group->alpha, 0.1f);
    EXPECT_LT(group->alpha, 0.9f);
    Frames(30);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FLOAT_EQ(popped->transform.localScale().x, 0);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "")) << "every curve binds";
}

// The group is on Content in both cases. The panel controller scales that same node, while the
// modal one scales Window beneath it.
INSTANTIATE_TEST_SUITE_P(Controllers, PanelFadeContentTest,
                         testing::Values(PanelCase{"Panel", "controllers/ui/panel.json", "Content"},
                                         PanelCase{"Modal", "controllers/ui/modal.json", "Content/Window"}),
                         [](const testing::TestParamInfo<PanelCase>& i) { return i.param.name; });

}  // namespace
