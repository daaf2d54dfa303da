// Idle-once-then-loop players: on the clip player (with and without a cross-fade) and on an
// animation controller whose states are named after the clips.
#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "game/core/CoroutineActions.h"
#include "tools/rig/AnimationControllEntity.h"
#include "tools/rig/AnimatorControllEntity.h"
#include "support/TestEngine.h"

namespace {
using engine::AnimationClip;

// Gives the tests a two-second idle clip (16 frames at 1/8 s) and a one-second loop clip (8
// frames), so the times below can be counted in whole frames.
class IdleLoopTest : public testing_support::EngineTest {
protected:
    IdleLoopTest() { dt = 0.125; }  // binary-exact frames, so "the frame in which" is exact
    void SetUp() override {
        EngineTest::SetUp();
        AddNode("Scheduler")->AddScript<CoroutineActions>();
        idle = Clip("Idle", 2);
        loop = Clip("Loop", 1);
    }
    // The clip moves local x from 0 to 1 over its length. The asset database takes ownership
    // through Adopt, so the returned pointer is for use, not for deletion.
    AnimationClip* Clip(const std::string& name, float length) {
        auto c = std::make_unique<AnimationClip>();
        c->SetName(name);
        c->length = length;
        engine::ClipCurve curve;
        curve.component = 0;  // localPosition.x
        curve.curve = engine::AnimationCurve::Linear(0, 0, length, 1);
        c->curves.push_back(curve);
        return engine::AssetDatabase::Current().Adopt(std::move(c));
    }
    // The two lists are parallel: RunAnim(i) pairs idles[i] with loops[i], and a null entry
    // becomes an empty reference. The fields are filled while the node is still outside the scene,
    // so they are in place before the scripts go live.
    AnimationControllEntity* Player(std::vector<AnimationClip*> idles, std::vector<AnimationClip*> loops, bool fading) {
        auto n = std::make_unique<engine::Node>("Figure");
        n->AddScript<engine::Animation>()->playAutomatically = false;
        auto* p = n->AddScript<AnimationControllEntity>();
        for (auto* c : idles) p->idleClip.emplace_back(c);
        for (auto* c : loops) p->loopClip.emplace_back(c);
        p->isFading = fading;
        eng->AddToScene(std::move(n), scene);
        return p;
    }
    AnimationClip* idle = nullptr;
    AnimationClip* loop = nullptr;
};

// Entry 0 is null in both lists, so a player that ignored the id would play nothing here.
TEST_F(IdleLoopTest, IdleOnceThenLoop) {
    auto* p = Player({nullptr, idle}, {nullptr, loop}, false);
    engine::Animation* a = p->animationComponent.get();
    ASSERT_NE(a, nullptr) << "found at creation";
    p->RunAnim(1);
    EXPECT_TRUE(a->IsPlaying("Idle"));
    EXPECT_EQ(a->clip.get(), idle) << "the idle clip is the default clip";
    EXPECT_NEAR(p->animationTime, engine::Time::time() + 2, 1e-6);
    Frames(15);  // 1.875 s
    EXPECT_TRUE(a->IsPlaying("Idle"));
    Frames(1);  // 2 s: the switch
    EXPECT_TRUE(a->IsPlaying("Loop"));
    EXPECT_FALSE(a->IsPlaying("Idle"));
    EXPECT_EQ(a->wrapMode, engine::WrapMode::Loop);
    // 12 frames are 1.5 s, more than the 1 s clip, so it must have wrapped round to be still
    // playing.
    Frames(12);
    EXPECT_TRUE(a->IsPlaying("Loop")) << "the loop repeats";
}

// If the first switch survived, it would fire after 4 + 12 = 16 frames, 2 s after the first call;
// the idle still playing there shows it was cancelled. The second switch is due at frame 4 + 16 =
// 20.
TEST_F(IdleLoopTest, ASecondCallStopsTheFirstPendingSwitch) {
    auto* p = Player({nullptr, idle}, {nullptr, loop}, false);
    engine::Animation* a = p->animationComponent.get();
    p->RunAnim(1);
    Frames(4);  // 0.5 s later, again
    p->RunAnim(1);
    Frames(12);  // 2 s after the first call
    EXPECT_TRUE(a->IsPlaying("Idle")) << "the first switch never ran";
    Frames(4);  // 2 s after the second
    EXPECT_TRUE(a->IsPlaying("Loop"));
}

TEST_F(IdleLoopTest, TheCrossFadeStartsFadeTimeBeforeTheIdleEnds) {
    auto* p = Player({nullptr, idle}, {nullptr, loop}, true);
    p->fadeTime = 0.1f;
    engine::Animation* a = p->animationComponent.get();
    const double start = engine::Time::timeAsDouble();
    p->RunAnim(1);
    // -1 means not seen yet. The search gives up after 60 frames (7.5 s), and a -1 left over then
    // fails the lower bound.
    double fadeAt = -1;
    for (int f = 0; f < 60 && fadeAt < 0; ++f) {
        eng->RunFrame();
        if (a->IsPlaying("Loop")) fadeAt = engine::Time::timeAsDouble() - start;
    }
    // In the first frame at or after 1.9 s (with 1/8 s frames, at 2.0 s).
    EXPECT_GE(fadeAt, 1.9 - 1e-6);
    EXPECT_LT(fadeAt, 1.9 + 0.125 + 1e-6);
    // Two frames are 0.25 s, longer than the 0.1 s fade, so the idle must be gone by then.
    Frames(2);  // the end of the fade: the loop alone, a fade length in
    EXPECT_TRUE(a->IsPlaying("Loop"));
    EXPECT_FALSE(a->IsPlaying("Idle"));
}

TEST_F(IdleLoopTest, WithoutAnIdleTheSwitchRunsInTheNextFrame) {
    auto* p = Player({nullptr}, {loop, nullptr}, false);
    engine::Animation* a = p->animationComponent.get();
    p->RunAnim(0);
    // Even with no idle to wait for, the loop is not started inside RunAnim itself.
    EXPECT_FALSE(a->IsPlaying());
    Frames(1);
    EXPECT_TRUE(a->IsPlaying("Loop"));
    // Id 1 lies past the one-entry idle list and meets a null in the loop list; both count as no
    // clip.
    p->RunAnim(1);  // no clip at all: the wrap mode becomes once
    Frames(1);
    EXPECT_EQ(a->wrapMode, engine::WrapMode::Once);
}

class AnimatorIdleLoopTest : public IdleLoopTest {};

TEST_F(AnimatorIdleLoopTest, TheLoopStartsInTheFrameTheIdleStateWouldReachItsEnd) {
    AnimationClip* shortIdle = Clip("Wake", 1.5f);
    auto ctrl = std::make_unique<engine::AnimatorController>();
    engine::AnimatorState rest, wake, lp;
    rest.name = "Rest";
    wake.name = "Wake";
    wake.clip = engine::Ref<AnimationClip>(shortIdle);
    wake.loop = false;
    lp.name = "Loop";
    lp.clip = engine::Ref<AnimationClip>(loop);
    lp.loop = true;
    // Wake and Loop carry their clips' names, which is the link between the player's clip lists
    // and the controller's states.
    ctrl->states = {rest, wake, lp};
    auto* controller = engine::AssetDatabase::Current().Adopt(std::move(ctrl));

    auto n = std::make_unique<engine::Node>("Figure");
    auto child = std::make_unique<engine::Node>("Body");
    child->AddScript<engine::Animator>()->controller = engine::Ref<engine::AnimatorController>(controller);
    n->AddChild(std::move(child));
    auto* p = n->AddScript<AnimatorControllEntity>();
    p->idleAnimations = {engine::Ref<AnimationClip>(shortIdle)};
    p->loopAnimations = {engine::Ref<AnimationClip>(loop)};
    eng->AddToScene(std::move(n), scene);
    ASSERT_TRUE(p->animator) << "the first animator below the node";
    Frames(1);

    p->RunAnim(0);
    EXPECT_EQ(p->animator->GetCurrentStateName(), "Wake");
    EXPECT_TRUE(log.Contains("Play idle Wake"));
    EXPECT_TRUE(p->isListenForAnimationChange);
    Frames(11);  // 11 x 1/8 s: the frame after next ends the 1.5 s state
    EXPECT_EQ(p->animator->GetCurrentStateName(), "Wake");
    // The twelfth frame reaches 12 x 0.125 = 1.5 s, the full length of the idle.
    Frames(1);
    EXPECT_EQ(p->animator->GetCurrentStateName(), "Loop");
    EXPECT_FALSE(p->isListenForAnimationChange);
    EXPECT_TRUE(log.Contains("On animation idle end, loop Loop")) << log.Dump();

    // A pair with only a loop plays it at once; ids past both lists do nothing.
    p->idleAnimations = {engine::Ref<AnimationClip>()};
    p->RunAnim(0);
    EXPECT_TRUE(log.Contains("No idle, but have loop animation to play Loop"));
    // Cleared so that the empty log below speaks for RunAnim(5) alone.
    log.Clear();
    p->RunAnim(5);
    EXPECT_TRUE(log.Lines().empty());
}

// No frame is run: the message comes out while the script is being added to a node already in the
// scene.
TEST_F(AnimatorIdleLoopTest, WithoutAnAnimatorItSaysSo) {
    AddNode("Statue")->AddScript<AnimatorControllEntity>();
    EXPECT_TRUE(log.Contains("Animator for Statue didn't found")) << log.Dump();
}

}  // namespace
