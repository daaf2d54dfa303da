#pragma once
// The older clip player: clips held by name, each with its own state (time, speed, weight),
// played, cross-faded, stopped and sampled directly, without a state machine.
//
//   auto* a = node->GetScript<engine::Animation>();
//   a->AddClip(idle, idle->name());
//   a->Play("Idle");
//   a->Sample();                          // the pose at once
//   (*a)["Idle"]->time = 0.4;
//   a->CrossFade("Loop", 0.1f);
//
// Clip events call the operations of the node's scripts, as the animator's do.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationPose.h"
#include "engine/anim/AnimationState.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class Animation : public Script {
    ENGINE_SCRIPT(Animation)
public:
    Ref<AnimationClip> clip;                // the default clip, played by Play()
    std::vector<Ref<AnimationClip>> clips;  // held under their own names
    bool playAutomatically = true;          // play the default clip when enabled
    WrapMode wrapMode = WrapMode::Default;  // for states that leave theirs at Default

    // Adds (or replaces) the clip held under `name`.
    void AddClip(AnimationClip* c, const std::string& name);
    void RemoveClip(const std::string& name);
    AnimationClip* GetClip(const std::string& name) const;
    bool HasClip(const std::string& name) const { return GetClip(name) != nullptr; }
    int GetClipCount() const { return static_cast<int>(states_.size()); }

    // Plays the default clip, stopping the others; false when there is none.
    bool Play();
    // Plays the named clip and stops the others. A clip that is already playing keeps its time.
    bool Play(const std::string& name);
    // Fades the named clip in and every other playing clip out over `seconds`.
    void CrossFade(const std::string& name, float seconds = 0.3f);
    // Stops every clip and rewinds it.
    void Stop();
    void Stop(const std::string& name);
    // Writes the pose of the playing clips at their current times, now.
    void Sample();
    bool IsPlaying() const;
    bool IsPlaying(const std::string& name) const;

    AnimationState* State(const std::string& name);
    AnimationState* operator[](const std::string& name) { return State(name); }

    // One step (what the animation phase runs each frame).
    void Update(float dt);

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Animation>& t);

private:
    void EnsureStates();
    bool Loops(const AnimationState& s) const;
    void Rewind(AnimationState& s);
    void WarnOnce(const std::string& key, const std::string& text);

    std::vector<std::unique_ptr<AnimationState>> states_;
    AnimationPose pose_;
    uint64_t generation_ = 0;
    struct PendingEvent {
        const AnimationClip* clip;
        const ClipEvent* event;
    };
    std::vector<PendingEvent> events_;
    std::vector<std::string> warned_;
};

}  // namespace engine
