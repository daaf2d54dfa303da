/*
 * Converts between a state's play time in seconds and fractions of its clip; a clip length of zero
 * gives fraction 0.
 */
#include "engine/anim/AnimationState.h"

namespace engine {

float AnimationState::length() const {
    const AnimationClip* c = clip.get();
    return c ? c->length : 0.0f;
}

float AnimationState::normalizedTime() const {
    float len = length();
    return len > 0 ? static_cast<float>(time / len) : 0.0f;
}

void AnimationState::SetNormalizedTime(float n) { time = static_cast<double>(n) * length(); }

}  // namespace engine
