/*
 * Drives the clip player with delayed actions instead of checking progress each frame. RunAnim
 * cancels what is pending, starts the idle clip and schedules SwitchToLoop for the end of the idle
 * part. SwitchToLoop starts the loop at once or, when fading, starts a cross-fade and schedules
 * EndOfCrossFade, which leaves the loop playing alone. Each stage looks its clips up again by id,
 * and a missing idle or loop skips only its own steps.
 */
#include "tools/rig/AnimationControllEntity.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "game/core/CoroutineActions.h"

ENGINE_REGISTER_SCRIPT(AnimationControllEntity)

void AnimationControllEntity::Describe(engine::TypeBuilder<AnimationControllEntity>& t) {
    t.Field("isPlayOnAwakeFirstAnimation", &AnimationControllEntity::isPlayOnAwakeFirstAnimation)
        .Field("idleClip", &AnimationControllEntity::idleClip)
        .Field("loopClip", &AnimationControllEntity::loopClip)
        .Field("isFading", &AnimationControllEntity::isFading)
        .Field("fadeTime", &AnimationControllEntity::fadeTime)
        .Field("animationComponent", &AnimationControllEntity::animationComponent)
        .Field("animationTime", &AnimationControllEntity::animationTime)
        .Field("testId", &AnimationControllEntity::testId);
    t.Op("RunAnim", &AnimationControllEntity::RunAnim);
    t.Op("RunAnimTest", &AnimationControllEntity::RunAnimTest);
    t.Op("Dispose", &AnimationControllEntity::Dispose);
    t.Command("RunAnimTest", &AnimationControllEntity::RunAnimTest);
}

void AnimationControllEntity::OnCreate() {
    animationComponent = engine::Ref<engine::Animation>(GetScript<engine::Animation>());
    if (isPlayOnAwakeFirstAnimation) RunAnim(0);
}

// An id outside the list gives null, so the idle and loop lists may differ in length.
engine::AnimationClip* AnimationControllEntity::Idle(int id) const {
    return id >= 0 && static_cast<size_t>(id) < idleClip.size() ? idleClip[static_cast<size_t>(id)].get() : nullptr;
}
engine::AnimationClip* AnimationControllEntity::Loop(int id) const {
    return id >= 0 && static_cast<size_t>(id) < loopClip.size() ? loopClip[static_cast<size_t>(id)].get() : nullptr;
}

void AnimationControllEntity::Dispose() {
    CoroutineActions::Stop(coroutine);
    CoroutineActions::Stop(coroutineInside);
}

void AnimationControllEntity::RunAnim(int id) {
    engine::AnimationClip* idle = Idle(id);
    engine::AnimationClip* loop = Loop(id);
    // Runs before the early return, so a switch left over from an earlier pair is cancelled even
    // when nothing can be played.
    Dispose();
    engine::Animation* a = animationComponent.get();
    if (!a) return;  // played in the editor, or a node without a clip player: nothing to drive
    if (idle) {
        a->clip = engine::Ref<engine::AnimationClip>(idle);
        if (!a->HasClip(idle->name())) a->AddClip(idle, idle->name());
    }
    if (loop && !a->HasClip(loop->name())) a->AddClip(loop, loop->name());
    // When fading, the switch comes fadeTime early so that the cross-fade covers the idle's tail:
    // a 2 s idle with fadeTime 0.1 switches at 1.9 s. With no idle the wait is 0.
    const float animTime = idle ? idle->length - (isFading ? fadeTime : 0) : 0;
    animationTime = engine::Time::time() + animTime;
    a->Stop();
    if (idle) {
        a->Play(idle->name());
        // Applies the idle's first pose now instead of at the next animation step.
        a->Sample();
        a->Play();
    }
    engine::Ref<AnimationControllEntity> self(this);
    coroutine = CoroutineActions::ExecuteAction(animTime, [self, id, animTime] {
        if (AnimationControllEntity* s = self.get()) s->SwitchToLoop(id, animTime);
    });
    a->wrapMode = engine::WrapMode::Loop;
}

void AnimationControllEntity::SwitchToLoop(int id, float animTime) {
    engine::Animation* a = animationComponent.get();
    // animationTime is a float; the wait that calls this counts in double game time, so allow
    // the rounding between the two.
    if (!a || engine::Time::time() + 1e-4f < animationTime) return;
    engine::AnimationClip* idle = Idle(id);
    engine::AnimationClip* loop = Loop(id);
    if (idle) {
        // The action can run slightly late, so the idle is set back to the exact switch time
        // before its pose is sampled.
        if (engine::AnimationState* st = a->State(idle->name())) st->time = animTime;
        a->Sample();
    }
    if (!isFading) {
        if (loop) a->Play(loop->name());
        else a->wrapMode = engine::WrapMode::Once;
        return;
    }
    if (!loop) return;
    a->CrossFade(loop->name(), fadeTime);
    engine::Ref<AnimationControllEntity> self(this);
    // Waits one frame less than fadeTime: about 0.083 s for a 0.1 s fade at 60 frames a second.
    coroutineInside = CoroutineActions::ExecuteAction(fadeTime - engine::Time::deltaTime(), [self, id] {
        if (AnimationControllEntity* s = self.get()) s->EndOfCrossFade(id);
    });
}

void AnimationControllEntity::EndOfCrossFade(int id) {
    engine::Animation* a = animationComponent.get();
    if (!a) return;
    engine::AnimationClip* idle = Idle(id);
    engine::AnimationClip* loop = Loop(id);
    if (idle) {
        a->Play(idle->name());
        // Normalized time 1 is the clip's end, so the idle's last pose is applied before the loop
        // takes over.
        if (engine::AnimationState* st = a->State(idle->name())) st->SetNormalizedTime(1);
        a->Sample();
    }
    if (!loop) return;
    a->Play(loop->name());
    // The loop has already run for fadeTime during the cross-fade, so it continues from there
    // instead of starting again at 0.
    if (engine::AnimationState* st = a->State(loop->name())) st->time = fadeTime;
}
