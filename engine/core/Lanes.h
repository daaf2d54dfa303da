#pragma once
// Pose math on four-wide vectors, for hot loops over many poses. Each lane does the scalar
// operations of glm's versions in the same order (a - b as a + -b, which is the same number),
// so the results are bit for bit those of glm's quaternion product, dot, normalize and
// inverse, and of math::Nlerp.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/Math.h"

namespace engine::lanes {

using V4 = float __attribute__((vector_size(16)));
using I4 = int __attribute__((vector_size(16)));

static_assert(offsetof(Quat, x) == 0 && offsetof(Quat, w) == 12, "lanes are x, y, z, w");

inline V4 Load(const Quat& q) {
    V4 v;
    std::memcpy(&v, &q, sizeof v);
    return v;
}
inline Quat Store(V4 v) {
    Quat q;
    std::memcpy(&q, &v, sizeof v);
    return q;
}
inline V4 Splat(float f) { return V4{f, f, f, f}; }
inline V4 FlipW(V4 v) { return std::bit_cast<V4>(std::bit_cast<I4>(v) ^ I4{0, 0, 0, static_cast<int>(0x80000000u)}); }
inline V4 FlipXYZ(V4 v) {
    const int s = static_cast<int>(0x80000000u);
    return std::bit_cast<V4>(std::bit_cast<I4>(v) ^ I4{s, s, s, 0});
}

// p * q.
inline V4 Mul(V4 p, V4 q) {
    const V4 a = Splat(p[3]) * q;
    const V4 b = FlipW(__builtin_shufflevector(p, p, 0, 1, 2, 0) * __builtin_shufflevector(q, q, 3, 3, 3, 0));
    const V4 c = FlipW(__builtin_shufflevector(p, p, 1, 2, 0, 1) * __builtin_shufflevector(q, q, 2, 0, 1, 1));
    const V4 d = __builtin_shufflevector(p, p, 2, 0, 1, 2) * __builtin_shufflevector(q, q, 1, 2, 0, 2);
    return ((a + b) + c) - d;
}
// glm's quaternion dot: (w*w' + x*x') + (y*y' + z*z').
inline float Dot(V4 a, V4 b) {
    const V4 m = a * b;
    return (m[3] + m[0]) + (m[1] + m[2]);
}
inline V4 Normalize(V4 q) {
    const float len = std::sqrt(Dot(q, q));
    if (len <= 0.0f) return V4{0, 0, 0, 1};
    return q * Splat(1.0f / len);
}
inline V4 Inverse(V4 q) { return FlipXYZ(q) / Splat(Dot(q, q)); }
inline V4 Nlerp(V4 a, V4 b, float t) {
    t = math::Clamp01(t);
    const V4 bb = Dot(a, b) < 0 ? -b : b;
    return Normalize(a + (bb - a) * Splat(t));
}

}  // namespace engine::lanes
