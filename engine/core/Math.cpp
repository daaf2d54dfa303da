/*
 * Free functions for rotations, angles, vectors and easing, working in degrees at the interface
 * and in radians inside glm. They keep no state between calls: SmoothDamp's velocity lives with
 * the caller, who passes the same variable back in on the next step. The angle helpers build on
 * one another, with Repeat feeding DeltaAngle, which in turn feeds LerpAngle and MoveTowardsAngle.
 * Many functions test for a zero length before dividing and return a neutral result, such as
 * identity, zero or the target, in place of NaN.
 */
#include "engine/core/Math.h"

#include <glm/gtx/euler_angles.hpp>

#include "engine/core/Lanes.h"

namespace engine::math {

// eulerAngleYXZ takes its angles in the order Y, X, Z, hence d.y first; ToEuler reads them back in
// that same order.
Quat FromEuler(Vec3 d) { return glm::quat_cast(glm::eulerAngleYXZ(glm::radians(d.y), glm::radians(d.x), glm::radians(d.z))); }

Vec3 ToEuler(const Quat& q) {
    float y, x, z;
    glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), y, x, z);
    // Folds an angle into [0, 360): -90 becomes 270. Round-off just below zero, such as -0.0001,
    // would turn into 359.9999, so values from 359.9995 up snap to 0.
    auto wrap = [](float r) {
        float deg = glm::degrees(r);
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        if (deg >= 359.9995f) deg = 0;
        return deg;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    if (glm::dot(forward, forward) < 1e-12f) return Identity();
    Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    // With forward parallel to up the cross product vanishes and cannot be normalised, so +X
    // stands in for up.
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(Vec3(1, 0, 0), f);
    r = glm::normalize(r);
    // Up is rebuilt from the other two axes, because the caller's up need not be perpendicular to
    // forward. f and r are perpendicular unit vectors, so u is already unit length.
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

void LookRotations(const Vec3* forward, Quat* out, size_t n) {
    constexpr size_t kBlock = 32;
    const Vec3 up(0, 1, 0);
    Vec3 f[kBlock], r[kBlock];
    bool none[kBlock];
    for (size_t at = 0; at < n; at += kBlock) {
        // The last block may be short: n = 70 runs as 32, 32 and 6.
        const size_t m = std::min(kBlock, n - at);
        const Vec3* in = forward + at;
        Quat* q = out + at;
        for (size_t i = 0; i < m; ++i) {
            none[i] = glm::dot(in[i], in[i]) < 1e-12f;
            f[i] = none[i] ? Vec3(0, 0, 1) : glm::normalize(in[i]);
        }
        for (size_t i = 0; i < m; ++i) {
            Vec3 s = glm::cross(up, f[i]);
            if (glm::dot(s, s) < 1e-12f) s = glm::cross(Vec3(1, 0, 0), f[i]);
            r[i] = glm::normalize(s);
        }
        for (size_t i = 0; i < m; ++i) q[i] = glm::quat_cast(glm::mat3(r[i], glm::cross(f[i], r[i]), f[i]));
        lanes::NormalizeEach(q, m);
        for (size_t i = 0; i < m; ++i)
            if (none[i]) q[i] = Identity();
    }
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

float MoveTowards(float current, float target, float maxDelta) {
    // Returning target itself makes the value land exactly instead of stepping back and forth
    // around it: 0 towards 10 by 3 gives 3, 6, 9, 10.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDelta || len == 0) return target;
    return current + d / len * maxDelta;
}

float Repeat(float t, float length) {
    if (length == 0) return 0;
    // floor rounds down, so negative input wraps upwards: Repeat(-30, 360) is -30 + 360 = 330. The
    // clamp absorbs rounding error from the multiplication.
    return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
    if (length == 0) return 0;
    t = Repeat(t, length * 2);
    // Folds a period of twice the length: t = 7 with length 5 gives 5 - |7 - 5| = 3.
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // The long way round becomes the short one: 10 to 350 wraps to 340, then -20. Exactly 180
    // stays positive.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // Heads for current + d, not target, so the step takes the short way: 350 towards 10 by 5
    // gives 355.
    return MoveTowards(current, current + d, maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A rational approximation of exp(-x), the decay of the spring over this step; it is 1 when
    // deltaTime is 0.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    if (maxSpeed >= 0) {
        float maxChange = maxSpeed * smoothTime;
        change = std::clamp(change, -maxChange, maxChange);
    }
    // Shifts the working target to match the clamped change; originalTarget keeps the real one for
    // the overshoot test.
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Never overshoot the target.
    if ((originalTarget - current > 0.0f) == (out > originalTarget)) {
        out = originalTarget;
        // out already equals originalTarget, so velocity ends at 0; testing deltaTime avoids 0/0.
        velocity = deltaTime > 0 ? (out - originalTarget) / deltaTime : 0;
    }
    return out;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    Vec3 originalTarget = target;
    if (maxSpeed >= 0) change = ClampMagnitude(change, maxSpeed * smoothTime);
    target = current - change;
    Vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    Vec3 out = target + (change + temp) * e;
    // A positive dot product means out has passed the plane through the target that faces the
    // starting point.
    if (glm::dot(originalTarget - current, out - originalTarget) > 0) {
        out = originalTarget;
        velocity = deltaTime > 0 ? (out - originalTarget) / deltaTime : Vec3(0);
    }
    return out;
}

Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDelta) {
    Vec2 d = target - current;
    float len = glm::length(d);
    if (len <= maxDelta || len == 0) return target;
    return current + d / len * maxDelta;
}

float Angle(Vec3 from, Vec3 to) {
    float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos gives NaN.
    float c = std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    float a = Angle(from, to);
    // Only the side that axis lies on matters, not its length: X to Y is 90 about +Z and -90 about
    // -Z.
    return glm::dot(axis, glm::cross(from, to)) < 0 ? -a : a;
}

Vec3 Project(Vec3 v, Vec3 onNormal) {
    float sq = glm::dot(onNormal, onNormal);
    if (sq < 1e-15f) return Vec3(0);
    // Dividing by the squared length lets onNormal have a length other than 1.
    return onNormal * (glm::dot(v, onNormal) / sq);
}

Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal) { return v - Project(v, planeNormal); }

// normal must be unit length: (1, -1, 0) off (0, 1, 0) gives (1, 1, 0).
Vec3 Reflect(Vec3 inDirection, Vec3 normal) { return inDirection - 2.0f * glm::dot(normal, inDirection) * normal; }

Vec3 ClampMagnitude(Vec3 v, float maxLength) {
    float sq = glm::dot(v, v);
    if (sq > maxLength * maxLength && sq > 0) return v * (maxLength / std::sqrt(sq));
    return v;
}

Vec2 ClampMagnitude(Vec2 v, float maxLength) {
    float sq = glm::dot(v, v);
    if (sq > maxLength * maxLength && sq > 0) return v * (maxLength / std::sqrt(sq));
    return v;
}

Quat AngleAxis(float degrees, Vec3 axis) {
    float l = glm::length(axis);
    if (l < 1e-12f) return Identity();
    return glm::angleAxis(glm::radians(degrees), axis / l);
}

float Angle(const Quat& a, const Quat& b) {
    // atan2 of the relative rotation keeps small angles exact, where acos of a dot near 1 loses them.
    Quat r = glm::conjugate(glm::normalize(a)) * glm::normalize(b);
    // q and -q are the same rotation, so the absolute value of w picks the shorter turn and keeps
    // the result within 180.
    return glm::degrees(2.0f * std::atan2(glm::length(Vec3(r.x, r.y, r.z)), std::fabs(r.w)));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0) return to;
    // The step becomes a fraction of the whole turn: 30 degrees out of 90 is a slerp at 1/3.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat FromToRotation(Vec3 from, Vec3 to) {
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-12f || lt < 1e-12f) return Identity();
    return glm::rotation(from / lf, to / lt);
}

}  // namespace engine::math
