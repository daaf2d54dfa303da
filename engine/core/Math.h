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

inline float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
inline Color Lerp(Color a, Color b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Normalised linear interpolation, t clamped to [0, 1], taking the short way round.
Quat Nlerp(const Quat& a, const Quat& b, float t);
Quat Slerp(const Quat& a, const Quat& b, float t);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
inline float SqrDistance(Vec3 a, Vec3 b) { Vec3 d = a - b; return glm::dot(d, d); }
inline float Distance(Vec3 a, Vec3 b) { return glm::length(a - b); }

}  // namespace math
}  // namespace engine
