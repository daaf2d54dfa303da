#pragma once
// One clip of a clip player (Animation) under its name, with its play time, speed and weight.
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Ref.h"

namespace engine {

enum class WrapMode {
    Default = 0,  // the clip player's wrap mode, else the clip's loop flag
    Once = 1,     // stops at the end (after writing the end pose) and rewinds
    Loop = 2,
};

class AnimationState {
public:
    std::string name;
    Ref<AnimationClip> clip;
    double time = 0;  // seconds since the state started; setting it fires no events
    float speed = 1;
    float weight = 0;
    bool enabled = false;  // playing
    WrapMode wrapMode = WrapMode::Default;

    float length() const;
    float normalizedTime() const;
    void SetNormalizedTime(float n);

private:
    friend class Animation;
    int pose_ = -1;              // handle in the player's pose
    bool pendingStart_ = false;  // events at the start time still fire on the next step
    float fadeTarget_ = 1;
    float fadeRate_ = 0;  // weight per second; 0: not fading
};

}  // namespace engine
