/*
 * Evaluates a rotation curve over time by finding the key segment around t and blending its two
 * keys by step, slerp or cubic Hermite. Times outside the keys hold the nearest end key, and an
 * empty curve gives the identity.
 */
#include "engine/anim/QuaternionCurve.h"

#include "engine/anim/KeySearch.h"

#include <algorithm>
#include <cmath>

namespace engine {

QuaternionCurve::QuaternionCurve(std::vector<QuaternionKey> keys, Mode mode) : keys_(std::move(keys)), mode_(mode) {
    // FindKeySegment needs sorted keys; the stable sort keeps keys of equal time in their given
    // order.
    std::stable_sort(keys_.begin(), keys_.end(), [](const QuaternionKey& a, const QuaternionKey& b) { return a.time < b.time; });
    // Cubic keys stay unnormalised because their tangents belong to the raw values; results are
    // normalised on evaluation instead.
    if (mode_ != Mode::Cubic)
        for (auto& k : keys_) {
            const float len = glm::length(k.value);
            k.value = len > 1e-12f ? k.value / len : Quat(1, 0, 0, 0);
        }
}

Quat QuaternionCurve::Slerp(const Quat& a, const Quat& b, float u) {
    float d = glm::dot(a, b);
    Quat bb = b;
    // q and -q are the same rotation, so flipping one takes the shorter arc.
    if (d < 0) {
        d = -d;
        bb = -b;
    }
    Quat r;
    if (d > 0.9995f) {
        // Nearly the same rotation: the sine ratio loses precision, and a lerp is as good.
        r = a * (1 - u) + bb * u;
    } else {
        const float theta = std::acos(std::min(d, 1.0f));
        const float s = std::sin(theta);
        r = a * (std::sin((1 - u) * theta) / s) + bb * (std::sin(u * theta) / s);
    }
    return glm::normalize(r);
}

Quat QuaternionCurve::Segment(int i, float t) const {
    const QuaternionKey& a = keys_[static_cast<size_t>(i)];
    const QuaternionKey& b = keys_[static_cast<size_t>(i) + 1];
    const float dt = b.time - a.time;
    if (mode_ == Mode::Step || !(dt > 0)) return mode_ == Mode::Cubic ? glm::normalize(a.value) : a.value;
    const float u = (t - a.time) / dt;
    if (mode_ == Mode::Linear) return Slerp(a.value, b.value, u);
    const float u2 = u * u, u3 = u2 * u;
    // Hermite weights; tangents are per second, hence the factor dt. At u = 0.5 they are 0.5,
    // 0.125, 0.5 and -0.125.
    const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    const Quat q = a.value * h00 + a.outTangent * (h10 * dt) + b.value * h01 + b.inTangent * (h11 * dt);
    const float len = glm::length(q);
    return len > 1e-12f ? q / len : a.value;
}

Quat QuaternionCurve::Evaluate(float t) const {
    int hint = 0;
    return Evaluate(t, hint);
}

Quat QuaternionCurve::Evaluate(float t, int& hint) const {
    if (keys_.empty()) return Quat(1, 0, 0, 0);
    auto end = [&](const QuaternionKey& k) { return mode_ == Mode::Cubic ? glm::normalize(k.value) : k.value; };
    const int i = FindKeySegment(keys_, t, hint);
    if (i < 0) return end(keys_.front());
    if (i >= static_cast<int>(keys_.size()) - 1) return end(keys_.back());
    return Segment(i, t);
}

}  // namespace engine
