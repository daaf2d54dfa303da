#pragma once
// Plays an idle clip once and then a loop clip that repeats, on the node's clip player
// (Animation), optionally cross-fading from idle into loop. Pairs are indexed by an id, so
// buttons, taps and clip events can play one: RunAnim(id).
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"
#include "engine/routines/Routine.h"

class AnimationControllEntity : public engine::Script {
    ENGINE_SCRIPT(AnimationControllEntity)
public:
    bool isPlayOnAwakeFirstAnimation = false;
    std::vector<engine::Ref<engine::AnimationClip>> idleClip;
    std::vector<engine::Ref<engine::AnimationClip>> loopClip;
    bool isFading = false;
    float fadeTime = 0.1f;  // seconds
    engine::Ref<engine::Animation> animationComponent;
    float animationTime = 0;  // game time at which the idle part ends
    int testId = 0;
    engine::RoutineHandle coroutine;        // the pending switch to loop
    engine::RoutineHandle coroutineInside;  // the pending end of the cross-fade

    void RunAnim(int id);
    void RunAnimTest() { RunAnim(testId); }
    void Dispose();

    void OnCreate() override;
    static void Describe(engine::TypeBuilder<AnimationControllEntity>& t);

private:
    engine::AnimationClip* Idle(int id) const;
    engine::AnimationClip* Loop(int id) const;
    void SwitchToLoop(int id, float animTime);
    void EndOfCrossFade(int id);
};
