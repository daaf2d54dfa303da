#include "engine/core/Math.h"

#include <glm/gtx/euler_angles.hpp>

namespace engine::math {

Quat FromEuler(Vec3 d) {
    return glm::quat_cast(glm::eulerAngleYXZ(glm::radians(d.y), glm::radians(d.x), glm::radians(d.z)));
}

Vec3 ToEuler(const Quat& q) {
    float y, x, z;
    glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), y, x, z);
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
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(Vec3(1, 0, 0), f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quat Nlerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    Quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    return glm::normalize(r);
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDelta || len == 0) return target;
    return current + d / len * maxDelta;
}

}  // namespace engine::math
