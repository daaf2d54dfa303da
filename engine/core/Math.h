#pragma once
// Engine maths on glm types.
// Conventions (content and code alike):
//  - +X right, +Y up, +Z forward; a camera looks along its node's +Z.
//  - Euler angles are in degrees and applied Z, then X, then Y: q = qY * qX * qZ.
//  - Screen points are pixels with the origin at the bottom-left corner.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    Vec4 vec() const { return {r, g, b, a}; }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const Rect&) const = default;
};

namespace math {

inline Quat Identity() { return Quat(1, 0, 0, 0); }
Quat FromEuler(Vec3 degrees);
Vec3 ToEuler(const Quat& q);  // each angle in [0, 360)
inline Vec3 Forward(const Quat& q) { return q * Vec3(0, 0, 1); }
inline Vec3 Up(const Quat& q) { return q * Vec3(0, 1, 0); }
inline Vec3 Right(const Quat& q) { return q * Vec3(1, 0, 0); }
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
// LookRotation(forward[i]) into out[i] for n directions: the same numbers, worked out one stage
// at a time over a block of directions so that their square roots and divisions overlap.
void LookRotations(const Vec3* forward, Quat* out, size_t n);

inline float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
inline Color Lerp(Color a, Color b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Normalised linear interpolation, t clamped to [0, 1], taking the short way round.
inline Quat Nlerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    Quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    return glm::normalize(r);
}
Quat Slerp(const Quat& a, const Quat& b, float t);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
inline float SqrDistance(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    return glm::dot(d, d);
}
inline float Distance(Vec3 a, Vec3 b) { return glm::length(a - b); }

// ---- scalar helpers ----
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// t wrapped into [0, length).
float Repeat(float t, float length);
// t bouncing between 0 and length.
float PingPong(float t, float length);
// Shortest signed difference target - current in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
float MoveTowardsAngle(float current, float target, float maxDelta);
inline bool Approximately(float a, float b) { return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-37f); }
// Critically damped spring towards target; velocity is carried between calls.
// maxSpeed < 0 means unlimited.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed = -1);
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime, float maxSpeed = -1);

// ---- vector helpers ----
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDelta);
inline float SqrDistance(Vec2 a, Vec2 b) {
    Vec2 d = a - b;
    return glm::dot(d, d);
}
inline float Distance(Vec2 a, Vec2 b) { return glm::length(a - b); }
// Unit vector, or zero for a (near) zero vector instead of NaNs.
inline Vec3 Normalized(Vec3 v) {
    float l = glm::length(v);
    return l > 1e-5f ? v / l : Vec3(0);
}
inline Vec2 Normalized(Vec2 v) {
    float l = glm::length(v);
    return l > 1e-5f ? v / l : Vec2(0);
}
// Unsigned angle in degrees between two directions, in [0, 180].
float Angle(Vec3 from, Vec3 to);
// Signed angle in degrees from `from` to `to`, positive when turning about `axis` by the right-hand rule.
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
Vec3 Project(Vec3 v, Vec3 onNormal);
Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);
Vec3 Reflect(Vec3 inDirection, Vec3 normal);
Vec3 ClampMagnitude(Vec3 v, float maxLength);
Vec2 ClampMagnitude(Vec2 v, float maxLength);

// ---- quaternion helpers ----
// Rotation of `degrees` about `axis` (right-hand rule; axis need not be unit length).
Quat AngleAxis(float degrees, Vec3 axis);
// Angle in degrees between two rotations, in [0, 180].
float Angle(const Quat& a, const Quat& b);
// Rotates from towards to by at most maxDegrees.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
// The rotation that turns direction `from` onto direction `to`.
Quat FromToRotation(Vec3 from, Vec3 to);

}  // namespace math
}  // namespace engine
