#pragma once
// Plays an idle state once and then a loop state on an animation controller whose states are
// named after the clips, watching the idle state's progress itself. RunAnim(id) plays pair id.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"

class AnimatorControllEntity : public engine::Script {
    ENGINE_SCRIPT(AnimatorControllEntity)
public:
    engine::Ref<engine::Animator> customAnimator;  // none: the one on this node, else the first below it
    std::vector<engine::Ref<engine::AnimationClip>> idleAnimations;
    std::vector<engine::Ref<engine::AnimationClip>> loopAnimations;
    int currentAnimationId = 0;
    bool isListenForAnimationChange = false;
    std::function<void()> onIdleAnimationEnd;
    engine::Ref<engine::Animator> animator;

    void RunAnim(int id);
    void RunCustomAnim(engine::AnimationClip* clip);
    // For bindings: the clip by its asset path.
    void RunCustomAnimByPath(const std::string& clipPath);

    void OnCreate() override;
    void OnUpdate() override;
    static void Describe(engine::TypeBuilder<AnimatorControllEntity>& t);

private:
    void Resolve();
    void LoopStart(int id);
};
