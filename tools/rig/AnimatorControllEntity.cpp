/*
 * Plays an idle state and then its loop by polling the animator every frame. RunAnim starts the
 * idle, stores a callback bound to the id and sets the listening flag; OnUpdate clears the flag
 * and runs the callback in the frame in which the idle ends, and LoopStart plays the loop.
 * OnCreate and RunCustomAnim pick the animator through Resolve, while RunAnim uses the one picked
 * last.
 */
#include "tools/rig/AnimatorControllEntity.h"

#include <fmt/format.h>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

ENGINE_REGISTER_SCRIPT(AnimatorControllEntity)

void AnimatorControllEntity::Describe(engine::TypeBuilder<AnimatorControllEntity>& t) {
    t.Field("customAnimator", &AnimatorControllEntity::customAnimator)
        .Field("idleAnimations", &AnimatorControllEntity::idleAnimations)
        .Field("loopAnimations", &AnimatorControllEntity::loopAnimations)
        .Field("currentAnimationId", &AnimatorControllEntity::currentAnimationId)
        .Field("isListenForAnimationChange", &AnimatorControllEntity::isListenForAnimationChange)
        .Field("animator", &AnimatorControllEntity::animator);
    t.Op("RunAnim", &AnimatorControllEntity::RunAnim);
    t.Op("RunCustomAnim", &AnimatorControllEntity::RunCustomAnimByPath);
}

// Starts again from customAnimator on each call, so a change to that field takes effect at the
// next RunCustomAnim. When nothing is found, animator stays empty and the callers skip playing.
void AnimatorControllEntity::Resolve() {
    animator = customAnimator;
    if (!animator) animator = engine::Ref<engine::Animator>(GetScript<engine::Animator>());
    if (!animator) animator = engine::Ref<engine::Animator>(node().GetScriptInChildren<engine::Animator>(true));
    if (!animator) engine::Log::Info(fmt::format("Animator for {0} didn't found", node().name()));
}

void AnimatorControllEntity::OnCreate() { Resolve(); }

void AnimatorControllEntity::RunCustomAnim(engine::AnimationClip* clip) {
    Resolve();
    if (!clip) return;
    engine::Log::Info(fmt::format("Tap play on {0}, animation : {1}", node().name(), clip->name()));
    if (animator) animator->Play(clip->name());
}

void AnimatorControllEntity::RunCustomAnimByPath(const std::string& clipPath) {
    // A path that cannot be loaded ends as error lines in the log, so the exception does not reach
    // the binding that called this.
    try {
        RunCustomAnim(engine::AssetDatabase::Current().Load<engine::AnimationClip>(clipPath));
    } catch (const engine::ContentError& e) {
        for (auto& l : e.lines()) engine::Log::Error(l);
    }
}

void AnimatorControllEntity::RunAnim(int id) {
    const size_t i = static_cast<size_t>(id);
    // The id has to fit at least one list: with three idles and one loop, id 2 plays its idle and
    // LoopStart then finds no loop.
    if (id < 0 || (i >= idleAnimations.size() && i >= loopAnimations.size())) return;
    engine::AnimationClip* idle = i < idleAnimations.size() ? idleAnimations[i].get() : nullptr;
    engine::AnimationClip* loop = i < loopAnimations.size() ? loopAnimations[i].get() : nullptr;
    if (idle) {
        if (animator) animator->Play(idle->name());
        engine::Log::Info("Play idle " + idle->name());
        isListenForAnimationChange = true;
        onIdleAnimationEnd = [this, id] { LoopStart(id); };
    } else if (loop) {
        // Stops the watch for an earlier idle, whose callback would otherwise replace this loop
        // with its own.
        isListenForAnimationChange = false;
        if (animator) animator->Play(loop->name());
        engine::Log::Info("No idle, but have loop animation to play " + loop->name());
    }
}

void AnimatorControllEntity::OnUpdate() {
    if (!isListenForAnimationChange || !animator) return;
    engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    // Also protects the division below. For length 2, normalized time 0.995 and a 0.016 s frame,
    // (0.016 + 1.99) / 2 = 1.003, so the idle counts as finished.
    if (info.length <= 0) return;
    // Played through by the end of this frame: the animation step comes after this one.
    if ((engine::Time::deltaTime() + info.length * info.normalizedTime) / info.length >= 1) {
        // Cleared before the callback runs, so each idle ends once and a callback that calls
        // RunAnim can set the flag again.
        isListenForAnimationChange = false;
        if (onIdleAnimationEnd) onIdleAnimationEnd();
    }
}

void AnimatorControllEntity::LoopStart(int id) {
    const size_t i = static_cast<size_t>(id);
    engine::AnimationClip* loop = i < loopAnimations.size() ? loopAnimations[i].get() : nullptr;
    if (loop) {
        if (animator) animator->Play(loop->name());
        engine::Log::Info("On animation idle end, loop " + loop->name());
    } else {
        engine::Log::Info("On animation idle end, no loop to run");
    }
}
