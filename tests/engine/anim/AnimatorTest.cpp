/*
 * Drives animators through frames and direct calls, then compares the state they report with the
 * transforms, script fields and events they write. A rig is built off-scene and, once it goes
 * live, its default state is entered and posed. After that, parameter changes wait for the next
 * frame, while Play, or CrossFade without a duration, poses the node inside the call, so the order
 * of setters, Frames and expectations matters. Frame counts stand for time at 60 frames a second:
 * Frames(30) is half a second. The material test swaps a static hook for a recorder, which must be
 * removed again afterwards.
 */
#include <gtest/gtest.h>

#include "AnimTest.h"
#include "engine/anim/AnimationHooks.h"
#include "engine/anim/AnimationSystem.h"

using engine::Animator;
using engine::LogLevel;

namespace {

class AnimatorTest : public AnimTest {};

TEST_F(AnimatorTest, DefaultStateIsEnteredAndPosedWhenTheNodeGoesLive) {
    Animator* a = AddAnimated("controllers/panel.json");
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");
    EXPECT_EQ(rig->transform.localScale().x, 0.0f);  // the hidden pose, before any frame ran
    // Overwrite the hidden pose first: reading 0 after the node is switched back on then proves
    // the pose was written again, not merely left over.
    rig->transform.SetLocalScale({1, 1, 1});
    rig->SetActive(false);
    rig->SetActive(true);
    EXPECT_EQ(rig->transform.localScale().x, 0.0f);
    EXPECT_TRUE(a->HasState("Show"));
    EXPECT_FALSE(a->HasState("Nowhere"));
    EXPECT_TRUE(a->HasParameter("IsShow"));
    // Parameter names are case-sensitive, so this differs from the name found just above.
    EXPECT_FALSE(a->HasParameter("isShow"));
}

TEST_F(AnimatorTest, BoolTransitionsFollowTheParameterInTheAnimationPhase) {
    Animator* a = AddAnimated("controllers/panel.json");
    a->SetBool("IsShow", true);
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");  // nothing moves before the animation phase
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(), "Show");
    EXPECT_TRUE(a->GetBool("IsShow"));
    // The Show clip lasts 0.5 s, which is 30 frames; 40 go past its end.
    Frames(40);
    EXPECT_EQ(rig->transform.localScale().x, 1.0f);  // exact end value of a finished clip
    EXPECT_TRUE(arm->activeSelf());                  // the active flag curve switched it on
    a->SetBool("IsShow", false);
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");
    EXPECT_EQ(rig->transform.localScale().x, 0.0f);
}

// A held pose written again is no change (layouts and caches keyed on the version stay valid),
// yet it still puts back a node that code moved.
TEST_F(AnimatorTest, AHeldPoseLeavesTheTransformVersionAloneAndStillWins) {
    Animator* a = AddAnimated("controllers/panel.json");
    a->SetBool("IsShow", true);
    Frames(40);
    // Taken only once the clip has finished, since a clip still in motion changes the scale and
    // with it the version.
    const uint64_t version = rig->transform.version();
    Frames(5);
    EXPECT_EQ(rig->transform.version(), version);
    rig->transform.SetLocalScale({2, 2, 2});
    Frames(1);
    EXPECT_EQ(rig->transform.localScale().x, 1.0f);
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    Animator* a = AddAnimated("controllers/panel.json");
    a->SetTrigger("Finger_1");
    // GetBool also reads a trigger, which shows as true while it waits to be used.
    EXPECT_TRUE(a->GetBool("Finger_1"));
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(), "Finger");
    EXPECT_FALSE(a->GetBool("Finger_1"));
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(), "Finger");  // "any" does not re-enter the state it is in
    Frames(40);                                     // exit time 1 of a 0.5 s clip
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");
}

// A clip that hands over at its end to a state animating other properties leaves its end pose,
// at any speed: a sped-up hand push must not stop a frame short of where its clip ends.
TEST_F(AnimatorTest, AClipLeftAtItsExitTimeLeavesItsEndPoseAtAnySpeed) {
    // At speed 7 a frame advances the clip by 7/60 s, about 0.117 s, so the end of the 0.5 s clip
    // falls between the fourth step (0.467 s) and the fifth (0.583 s). A pose written only at
    // whole steps inside the clip would stop short of 90 degrees.
    for (float speed : {1.0f, 7.0f}) {
        Animator* a = AddAnimated("controllers/panel.json");
        a->speed = speed;
        a->SetTrigger("Finger_1");
        Frames(40);
        EXPECT_EQ(a->GetCurrentStateName(), "Idle") << speed;
        EXPECT_NEAR(arm->transform.localEulerAngles().z, 90.0f, 1e-3) << "speed " << speed;
        // AddAnimated overwrites rig and arm on the next pass, so the old tree has to be destroyed
        // while rig still points at it.
        engine::Destroy(rig);
        Frames(1);
    }
}

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionCanUseIt) {
    Animator* a = AddAnimated("controllers/panel.json");
    a->SetBool("IsShow", true);
    Frames(1);
    a->SetTrigger("Tongue");  // only Idle leaves on "Tongue"
    Frames(10);
    EXPECT_EQ(a->GetCurrentStateName(), "Show");
    EXPECT_TRUE(a->GetBool("Tongue"));
    a->SetBool("IsShow", false);
    // One frame takes one transition: this one goes from Show to Idle, and the trigger that is
    // still waiting is used only in the frame after.
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(), "Finger");
    EXPECT_FALSE(a->GetBool("Tongue"));

    // Back in Idle, the one state that leaves on this trigger, so staying there shows that the
    // reset withdrew it before a frame could use it.
    a->Play("Idle");
    a->SetTrigger("Tongue");
    a->ResetTrigger("Tongue");
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, EveryConditionOfATransitionMustHold) {
    Animator* a = AddAnimated("controllers/panel.json");
    // The transition to Heavy needs both Level and Weight; setting the first alone must leave the
    // animator where it is.
    a->SetInteger("Level", 3);
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");  // Weight is still 0.5
    a->SetFloat("Weight", 0.95f);
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(), "Heavy");
    EXPECT_EQ(a->GetInteger("Level"), 3);
    EXPECT_FLOAT_EQ(a->GetFloat("Weight"), 0.95f);
    // A state without a clip lasts one second.
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 1.0f);
}

TEST_F(AnimatorTest, CrossFadeBlendsTheTwoStatesLinearly) {
    Animator* a = AddAnimated("controllers/fade.json");
    EXPECT_EQ(arm->transform.localPosition().x, 0.0f);
    a->SetBool("Go", true);
    Frames(1);  // the fade starts here, at weight 0
    EXPECT_TRUE(a->IsInTransition(0));
    // During a fade the state being left is still the current one, and the target is reported as
    // the next state until the fade ends.
    EXPECT_EQ(a->GetCurrentStateName(), "Left");
    EXPECT_EQ(a->GetNextAnimatorStateInfo(0).name, "Right");
    EXPECT_NEAR(arm->transform.localPosition().x, 0.0f, 1e-4);
    Frames(15);  // 0.25 s of a 0.5 s fade
    // The weight is 0.25 / 0.5 = 0.5, so x lies halfway between 0 in Left and 10 in Right.
    EXPECT_NEAR(arm->transform.localPosition().x, 5.0f, 1e-3);
    Frames(15);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_EQ(a->GetCurrentStateName(), "Right");
    EXPECT_EQ(arm->transform.localPosition().x, 10.0f);
}

TEST_F(AnimatorTest, CrossFadeInFixedTimeFromCode) {
    Animator* a = AddAnimated("controllers/fade.json");
    a->CrossFadeInFixedTime("Right", 1.0f);
    // A fade started from code advances in the very first frame, unlike one started by a
    // parameter, which spends that frame at weight 0. Thirty frames of a 1 s fade therefore give
    // weight 0.5 and x = 5.
    Frames(30);
    EXPECT_NEAR(arm->transform.localPosition().x, 5.0f, 1e-3);
    EXPECT_EQ(a->GetNextAnimatorStateInfo(0).name, "Right");
    // 61 frames in all, one more than the fade needs, so rounding in the summed frame times cannot
    // leave it unfinished.
    Frames(31);
    EXPECT_EQ(a->GetCurrentStateName(), "Right");
    EXPECT_EQ(arm->transform.localPosition().x, 10.0f);
    a->CrossFade("Left", 0);  // no duration: a plain switch, posed at once
    EXPECT_EQ(a->GetCurrentStateName(), "Left");
    EXPECT_EQ(arm->transform.localPosition().x, 0.0f);
}

TEST_F(AnimatorTest, PlayIsInstantAndWritesThePoseInsideTheCall) {
    Animator* a = AddAnimated("controllers/panel.json");
    // The third argument is the normalised start time: 1 puts the state at the end of its clip,
    // where the scale is 1.
    a->Play("Show", 0, 1.0f);
    EXPECT_EQ(a->GetCurrentStateName(), "Show");
    EXPECT_EQ(rig->transform.localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);
    a->Play("Idle");
    EXPECT_EQ(rig->transform.localScale().x, 0.0f);

    a->SetBool("IsShow", true);  // else Show leaves for Idle at once
    a->Play("Show", 0, 0.0f);
    Frames(15);
    float n = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
    // 15 frames are 0.25 s of a 0.5 s clip, hence 0.5.
    EXPECT_NEAR(n, 0.5f, 1e-4);
    a->Play("Show");  // already playing: keeps its time
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, n);
    // Giving a start time restarts even the state that is already playing, whereas the call
    // without one left it alone.
    a->Play("Show", 0, 0.0f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    auto info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Show"));
    EXPECT_FLOAT_EQ(info.length, 0.5f);
}

TEST_F(AnimatorTest, SpeedParameterAtZeroPausesTheClipAndAtOneRunsItToExactlyTheEnd) {
    Animator* a = AddAnimated("controllers/cut.json");
    a->SetFloat("Speed", 0);
    Frames(30);
    EXPECT_EQ(target->t, 0.0f);
    EXPECT_EQ(a->GetFloat("Speed"), 0.0f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    a->SetFloat("Speed", 1);
    Frames(30);
    EXPECT_NEAR(target->t, 0.5f, 1e-4);
    EXPECT_LT(target->t, 1.0f);
    Frames(31);
    EXPECT_EQ(target->t, 1.0f);  // the cut mini-game tests t == 1 exactly
    EXPECT_EQ(target->journal, (std::vector<std::string>{"Complete"}));
    Frames(30);
    EXPECT_EQ(target->t, 1.0f);
    EXPECT_EQ(target->journal.size(), 1u);  // the end event fires once
    // The normalised time keeps counting past the end, though the written value holds at 1 and the
    // event is not repeated.
    EXPECT_GT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);
}

TEST_F(AnimatorTest, AnimatorSpeedScalesEveryState) {
    Animator* a = AddAnimated("controllers/cut.json");
    a->speed = 2;
    Frames(30);
    // 30 frames at double speed cover the whole 1 s clip.
    EXPECT_EQ(target->t, 1.0f);
    a->speed = 1;
    // The explicit 0 is needed to rewind, because Cut is already the current state and Play
    // without a time would keep its position.
    a->Play("Cut", 0, 0.0f);
    EXPECT_EQ(target->t, 0.0f);
    a->Update(0.25f);  // a manual step, as tests and tools use
    EXPECT_NEAR(target->t, 0.25f, 1e-6);
}

TEST_F(AnimatorTest, UnknownParameterWarnsOncePerNameAndChangesNothing) {
    Animator* a = AddAnimated("controllers/panel.json");
    a->SetBool("IsOpen", true);
    a->SetBool("IsOpen", true);
    a->SetFloat("IsOpen", 1);
    EXPECT_FALSE(a->GetBool("IsOpen"));
    // The warning is counted by name, not by call or kind: two SetBool calls, a SetFloat and a
    // GetBool on the same missing name log one line.
    EXPECT_EQ(log.Count("'IsOpen' does not exist"), 1);
    a->SetTrigger("isShow");
    EXPECT_EQ(log.Count("'isShow' does not exist"), 1);
    a->SetFloat("IsShow", 1);  // the wrong kind is not written either
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "parameter 'IsShow' is a bool, not a float"));
    EXPECT_FALSE(a->GetBool("IsShow"));
    Frames(2);
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");
    // Another animator warns for itself.
    Animator* b = AddAnimated("controllers/panel.json", "Other");
    b->SetBool("IsOpen", true);
    EXPECT_EQ(log.Count("'IsOpen' does not exist"), 2);
}

TEST_F(AnimatorTest, OnlyLiveAnimatorsAreAdvanced) {
    Animator* a = AddAnimated("controllers/cut.json");
    auto* sys = engine::AnimationSystem::Current();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->animatorCount(), 1u);
    rig->SetActive(false);
    // The count drops as soon as the node is switched off, with no frame in between.
    EXPECT_EQ(sys->animatorCount(), 0u);
    Frames(30);
    EXPECT_EQ(target->t, 0.0f);
    rig->SetActive(true);
    // Here the node stays active and only the component is off, which must stop the clip just as
    // well.
    a->SetEnabled(false);
    Frames(30);
    EXPECT_EQ(target->t, 0.0f);
    a->SetEnabled(true);
    Frames(30);
    // Exactly the 30 live frames count; the 60 spent inactive or disabled add nothing to the
    // clip's time.
    EXPECT_NEAR(target->t, 0.5f, 1e-4);
    engine::Destroy(rig);
    Frames(1);
    EXPECT_EQ(sys->animatorCount(), 0u);
}

TEST_F(AnimatorTest, ControllerAssignedAfterEnableIsBoundOnFirstUse) {
    // The node is already live when the animator is added, so it is enabled with no controller and
    // reports an empty state name.
    engine::Node* n = AddNode("Late");
    auto* t = n->AddScript<AnimTestTarget>();
    auto* a = n->AddScript<Animator>();
    EXPECT_EQ(a->GetCurrentStateName(), "");
    a->controller = engine::Ref<engine::AnimatorController>(Controller("controllers/cut.json"));
    Frames(30);
    EXPECT_EQ(a->GetCurrentStateName(), "Cut");
    // A loose lower bound: 30 full frames would give 0.5, and the test does not fix the frame in
    // which the controller is bound.
    EXPECT_GT(t->t, 0.4f);
}

TEST_F(AnimatorTest, InstantiatedCopyAnimatesItsOwnTree) {
    Animator* a = AddAnimated("controllers/cut.json");
    a->SetFloat("Speed", 0);
    engine::Node* copy = engine::Instantiate(*rig);
    auto* ca = copy->GetScript<Animator>();
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(ca->controller.get(), a->controller.get());
    // Both trees share one controller asset, but parameter values belong to each animator: the
    // Speed of 0 set on the original does not reach the copy, which plays on.
    Frames(30);
    EXPECT_EQ(target->t, 0.0f);
    EXPECT_NEAR(copy->GetScript<AnimTestTarget>()->t, 0.5f, 1e-4);
}

}  // namespace

namespace {

struct MaterialWrite {
    std::string node, property;
    float value;
};
// Kept at namespace scope so that the hook's lambda can reach it without capturing the fixture;
// SetUp empties it for each test.
std::vector<MaterialWrite> g_materialWrites;

class AnimatorHooksTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        g_materialWrites.clear();
        engine::AnimationHooks::setMaterialFloat = [](engine::Node& n, const std::string& prop, float v) {
            g_materialWrites.push_back({n.name(), prop, v});
        };
    }
    void TearDown() override {
        // The hook is static and outlives the fixture, so leaving it set would let later tests
        // write into this list.
        engine::AnimationHooks::setMaterialFloat = nullptr;
        AnimTest::TearDown();
    }
};

TEST_F(AnimatorHooksTest, MaterialCurvesGoThroughTheRenderHookAndIntAndBoolFieldsAreRounded) {
    AddAnimated("controllers/flash.json");
    ASSERT_FALSE(g_materialWrites.empty());  // the first pose, at enable
    Frames(30);
    EXPECT_EQ(g_materialWrites.back().node, "Arm");
    EXPECT_EQ(g_materialWrites.back().property, "_OverrideWhite");
    EXPECT_NEAR(g_materialWrites.back().value, 0.5f, 1e-4);
    // The integer field is on its way to 4, so halfway through it reads 2.
    EXPECT_EQ(target->count, 2);
    EXPECT_TRUE(target->flag);
    Frames(40);
    EXPECT_EQ(g_materialWrites.back().value, 1.0f);
    EXPECT_EQ(target->count, 4);
}

TEST_F(AnimatorHooksTest, PlayBeforeTheFirstEnableIsKept) {
    auto root = std::make_unique<engine::Node>("Rig");
    root->AddScript<AnimTestTarget>();
    root->CreateChild("Arm");
    auto* a = root->AddScript<engine::Animator>();
    a->controller = engine::Ref<engine::AnimatorController>(Controller("controllers/panel.json"));
    // Switched off before it joins the scene, so that the Play call below comes ahead of the first
    // enable.
    root->SetActive(false);
    engine::Node* n = eng->AddToScene(std::move(root), scene);
    a->Play("Show", 0, 1.0f);
    n->SetActive(true);
    EXPECT_EQ(a->GetCurrentStateName(), "Show");
    n->SetActive(false);
    n->SetActive(true);
    // The early Play is honoured once; the next time the node is enabled it starts from the
    // default state again.
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");
}

}  // namespace

namespace {

class AnimatorRotationTest : public AnimTest {};

// Builds its own tree because the arm's angles must be set before the animator goes live, which
// the fixture's helper leaves no room for.
TEST_F(AnimatorRotationTest, EulerCurvesFollowTheEngineRotationOrderAndKeepUnanimatedAngles) {
    auto root = std::make_unique<engine::Node>("Rig");
    engine::Node* armNode = root->CreateChild("Arm");
    armNode->transform.SetLocalEulerAngles({15, 0, 25});  // x and z are not animated
    auto* a = root->AddScript<engine::Animator>();
    a->controller = engine::Ref<engine::AnimatorController>(Controller("controllers/turn.json"));
    engine::Node* n = eng->AddToScene(std::move(root), scene);
    engine::Quat want = engine::math::FromEuler({10, 20, 30});
    engine::Quat got = n->transform.localRotation();
    // A quaternion and its negation are the same rotation, so the absolute dot product is compared
    // with 1 instead of the components.
    EXPECT_NEAR(std::fabs(glm::dot(want, got)), 1.0f, 1e-6f);
    Frames(30);
    engine::Vec3 e = n->Find("Arm")->transform.localEulerAngles();
    EXPECT_NEAR(e.x, 15, 1e-3);
    EXPECT_NEAR(e.y, 45, 1e-3);
    EXPECT_NEAR(e.z, 25, 1e-3);
}

}  // namespace
