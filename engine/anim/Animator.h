#pragma once
// The animation controller on a node: runs an AnimatorController's state machine with its own
// parameter values, and writes the playing states' clips onto the node and the nodes below it.
//
//   auto* a = node->GetScript<engine::Animator>();
//   a->SetBool("IsShow", true);           // transitions follow in the animation phase
//   a->SetFloat("Speed", 0);              // a state's speed parameter: 0 pauses it
//   a->SetTrigger("Finger_1");            // stays set until a transition uses it
//   a->Play("Idle");                      // at once: the pose is written inside the call
//   a->Play("Show", 0, 1.0f);             // at its end pose
//   a->CrossFadeInFixedTime("SadWalk", 1.0f);
//   float n = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
//
// The default state is entered, and its first pose written, each time the script is enabled
// on an active node; parameter values are kept across disabling. Setting or reading a parameter
// the controller does not have logs one warning per name and changes nothing.
#include <limits>
#include <string>
#include <vector>

#include "engine/anim/AnimationPose.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/TypeInfo.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;  // 1 at the clip's end; keeps growing with each loop or past a clip's end
    float length = 0;          // seconds
    float speed = 1;           // the state's effective speed
    bool loop = false;
    bool IsName(const std::string& n) const { return name == n; }
};

class Animator : public Script {
    ENGINE_SCRIPT(Animator)
public:
    Ref<AnimatorController> controller;
    float speed = 1;  // multiplies every state's speed

    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    // Switches to the state at once, without a cross-fade, and writes its pose. normalizedTime
    // kKeepTime: a state that is already playing keeps its time, another starts at 0.
    void Play(const std::string& stateName, int layer = 0, float normalizedTime = kKeepTime);
    // Cross-fades from the current state over `seconds`; the target starts at the offset.
    void CrossFade(const std::string& stateName, float seconds, int layer = 0, float normalizedTimeOffset = 0);
    void CrossFadeInFixedTime(const std::string& stateName, float seconds, int layer = 0, float fixedTimeOffset = 0);

    void SetBool(const std::string& name, bool v);
    bool GetBool(const std::string& name);  // also whether a trigger is still set
    void SetFloat(const std::string& name, float v);
    float GetFloat(const std::string& name);
    void SetInteger(const std::string& name, int v);
    int GetInteger(const std::string& name);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);

    bool HasState(const std::string& name, int layer = 0) const;
    bool HasParameter(const std::string& name) const;
    std::string GetCurrentStateName(int layer = 0) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    // The state being faded to; empty name when not in a transition.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const { return layer == 0 && fading_; }

    // One step of the state machine (what the animation phase runs each frame).
    void Update(float dt);
    // Re-resolves the controller's clips against the node tree and enters the default state.
    void Rebind();

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Animator>& t);

private:
    struct Playback {
        int state = -1;
        double time = 0;            // seconds since the state started, scaled by its speed; not wrapped
        double prevTime = 0;        // before the last step
        bool pendingStart = false;  // events at the start time still fire on the next step
    };
    struct PendingEvent {
        const AnimationClip* clip;
        const ClipEvent* event;
    };
    union ParamValue {
        float f;
        int i;
        bool b;
    };

    bool EnsureBound();
    bool LoopsOf(int state) const;
    Playback Enter(int state, double seconds) const;
    void Step(Playback& p, float dt);
    double EffectiveSpeed(const Playback& p) const;
    int PickTransition() const;
    bool ConditionHolds(const AnimatorCondition& c) const;
    bool ExitTimeReached(const AnimatorTransition& t) const;
    void StartTransition(const AnimatorTransition& t);
    void Sample();
    AnimatorStateInfo Info(const Playback& p) const;
    int Param(const std::string& name, AnimatorParameterType type, bool anyType = false);
    void WarnOnce(const std::string& key, const std::string& text);

    // The controller the state below belongs to. Assets live as long as the asset database,
    // which outlives every scene; `controller` is compared with it each step.
    const AnimatorController* bound_ = nullptr;
    std::vector<const AnimationClip*> clips_;  // per state, null without a clip
    bool bindDone_ = false;
    bool everEnabled_ = false;
    AnimationPose pose_;
    std::vector<int> stateClip_;  // pose handle per state, -1 without a clip
    std::vector<ParamValue> params_;
    Playback cur_, next_;
    bool fading_ = false;
    float fadeDuration_ = 0, fadeElapsed_ = 0;
    uint64_t generation_ = 0;  // bumped when game code changes the state, to cut an event batch short
    std::vector<PendingEvent> events_;
    std::vector<std::string> warned_;
};

}  // namespace engine
