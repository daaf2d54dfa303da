#pragma once
// Pose math on four-wide vectors, for hot loops over many poses. Each lane does the scalar
// operations of glm's versions in the same order (a - b as a + -b, which is the same number),
// so the results are bit for bit those of glm's quaternion product, dot, normalize and
// inverse, and of math::Nlerp.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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

// ---- four quaternions at once, a lane each: for loops over many rotations, so that four
// square roots and divisions go in one instruction. Same numbers as the scalar versions.

struct Quat4 {
    V4 x, y, z, w;
};

inline Quat4 Load4(const Quat* q) {
    const V4 a = Load(q[0]), b = Load(q[1]), c = Load(q[2]), d = Load(q[3]);
    const V4 ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5), cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const V4 ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7), cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    return {__builtin_shufflevector(ab0, cd0, 0, 1, 4, 5), __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7),
            __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5), __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7)};
}
inline void Store4(const Quat4& v, Quat* q) {
    const V4 xy0 = __builtin_shufflevector(v.x, v.y, 0, 4, 1, 5), zw0 = __builtin_shufflevector(v.z, v.w, 0, 4, 1, 5);
    const V4 xy1 = __builtin_shufflevector(v.x, v.y, 2, 6, 3, 7), zw1 = __builtin_shufflevector(v.z, v.w, 2, 6, 3, 7);
    q[0] = Store(__builtin_shufflevector(xy0, zw0, 0, 1, 4, 5));
    q[1] = Store(__builtin_shufflevector(xy0, zw0, 2, 3, 6, 7));
    q[2] = Store(__builtin_shufflevector(xy1, zw1, 0, 1, 4, 5));
    q[3] = Store(__builtin_shufflevector(xy1, zw1, 2, 3, 6, 7));
}
inline V4 Sqrt(V4 v) {
#if defined(__SSE__)
    return _mm_sqrt_ps(v);
#else
    return V4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}
// glm's quaternion dot in each lane.
inline V4 Dot(const Quat4& a, const Quat4& b) { return (a.w * b.w + a.x * b.x) + (a.y * b.y + a.z * b.z); }
// glm::normalize in each lane: the identity where the length is not above 0.
inline Quat4 Normalize(const Quat4& q) {
    const V4 len = Sqrt(Dot(q, q));
    const V4 inv = Splat(1.0f) / len;
    const auto none = len <= Splat(0.0f);
    return {none ? Splat(0.0f) : q.x * inv, none ? Splat(0.0f) : q.y * inv, none ? Splat(0.0f) : q.z * inv, none ? Splat(1.0f) : q.w * inv};
}
// math::Nlerp in each lane.
inline Quat4 Nlerp(const Quat4& a, const Quat4& b, V4 t) {
    t = t < Splat(0.0f) ? Splat(0.0f) : (Splat(1.0f) < t ? Splat(1.0f) : t);
    const auto flip = Dot(a, b) < Splat(0.0f);
    const Quat4 bb{flip ? -b.x : b.x, flip ? -b.y : b.y, flip ? -b.z : b.z, flip ? -b.w : b.w};
    return Normalize(Quat4{a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t, a.w + (bb.w - a.w) * t});
}

// glm::normalize of each of n rotations, in place.
inline void NormalizeEach(Quat* q, size_t n) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) Store4(Normalize(Load4(q + i)), q + i);
    for (; i < n; ++i) q[i] = glm::normalize(q[i]);
}
// out[i] = math::Nlerp(a[i], b[i], t[i]) for n rotations; out may be a or b.
inline void NlerpEach(const Quat* a, const Quat* b, const float* t, Quat* out, size_t n) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        V4 ti;
        std::memcpy(&ti, t + i, sizeof ti);
        Store4(Nlerp(Load4(a + i), Load4(b + i), ti), out + i);
    }
    for (; i < n; ++i) out[i] = math::Nlerp(a[i], b[i], t[i]);
}

}  // namespace engine::lanes
