#pragma once
// A rotation curve keyed as quaternions, for clips made from imported files: interpolating the
// rotation itself keeps a turn on the shorter arc, where three Euler angles apart can tumble
// through unrelated poses (near 180 degrees, or near a pitch of 90). Hand-written clips keep
// their Euler-angle curves.
//
// Linear keys are slerped along the shorter arc, step keys hold, cubic keys follow the cubic
// Hermite rule on the four components (tangents per second, scaled by the key interval) and
// the result is normalised.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct QuaternionKey {
    float time = 0;
    Quat value{1, 0, 0, 0};
    Quat inTangent{0, 0, 0, 0};   // cubic only: rate of change arriving at the key, per second
    Quat outTangent{0, 0, 0, 0};  // leaving the key
};

class QuaternionCurve {
public:
    enum class Mode { Linear, Step, Cubic };

    QuaternionCurve() = default;
    // Keys in time order. Linear and step values are normalised here; cubic values stay as
    // given (the rule normalises what it evaluates).
    QuaternionCurve(std::vector<QuaternionKey> keys, Mode mode);

    // Clamped to the first and last keys outside their range. An empty curve gives identity.
    Quat Evaluate(float t) const;
    // Same, starting the segment search at `hint` (the last segment used) and updating it.
    Quat Evaluate(float t, int& hint) const;

    const std::vector<QuaternionKey>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    Mode mode() const { return mode_; }
    float firstTime() const { return keys_.empty() ? 0 : keys_.front().time; }
    float lastTime() const { return keys_.empty() ? 0 : keys_.back().time; }

    // Shorter-arc spherical interpolation, u in [0, 1].
    static Quat Slerp(const Quat& a, const Quat& b, float u);

private:
    Quat Segment(int i, float t) const;

    std::vector<QuaternionKey> keys_;
    Mode mode_ = Mode::Linear;
};

}  // namespace engine
