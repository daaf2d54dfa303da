/*
 * Reduces a capsule to a world-space segment and radius, then solves ray casts against them.
 * ComputeWorld caches both as a side effect of returning the bounds, so it must run after a pose
 * or shape change before RaycastShape is used. The ray test keeps the nearest entry among the
 * cylinder side and two end spheres, and needs a unit-length ray direction.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/content/ScriptType.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(CapsuleCollider, Collider)

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Field("radius", &CapsuleCollider::radius).Field("height", &CapsuleCollider::height).Field("direction", &CapsuleCollider::direction).Range(0, 2);
}

Bounds CapsuleCollider::ComputeWorld(const Mat4& m) const {
    // An index of 3 would pick the matrix's translation column instead of an axis.
    int ax = std::clamp(static_cast<int>(direction), 0, 2);
    Vec3 axisWorld = Vec3(m[ax]);
    float axisScale = glm::length(axisWorld);
    float crossScale = std::max(glm::length(Vec3(m[(ax + 1) % 3])), glm::length(Vec3(m[(ax + 2) % 3])));
    worldRadius_ = std::fabs(radius) * crossScale;
    // Height 2 and radius 0.5 at unit scale leave half = 0.5; with cross scale 3 the radius is
    // 1.5, so half clamps to 0 and a sphere remains.
    float half = std::max(std::fabs(height) * axisScale * 0.5f - worldRadius_, 0.0f);
    Vec3 c = Vec3(m * Vec4(center, 1));
    Vec3 u = axisScale > 0 ? axisWorld / axisScale : Vec3(0);
    a_ = c - u * half;
    b_ = c + u * half;
    return {glm::min(a_, b_) - Vec3(worldRadius_), glm::max(a_, b_) + Vec3(worldRadius_)};
}

namespace {
// Nearest t >= 0 where the ray enters a sphere, if any.
bool SphereEntry(const Ray& ray, Vec3 c, float r, float& t) {
    Vec3 oc = ray.origin - c;
    float b = glm::dot(oc, ray.direction);
    float cc = glm::dot(oc, oc) - r * r;
    float disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t >= 0;
}
Vec3 ClosestOnSegment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float s = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * s;
}
}  // namespace

bool CapsuleCollider::RaycastShape(const Ray& ray, float maxDistance, LocalHit& out) const {
    float r = worldRadius_;
    Vec3 start = ClosestOnSegment(ray.origin, a_, b_);
    if (math::SqrDistance(ray.origin, start) <= r * r) return false;  // starts inside
    float best = std::numeric_limits<float>::max();
    Vec3 ba = b_ - a_, oa = ray.origin - a_;
    float baba = glm::dot(ba, ba);
    if (baba > 1e-12f) {
        // The side: the infinite cylinder, kept where the hit projects inside the segment.
        float bard = glm::dot(ba, ray.direction), baoa = glm::dot(ba, oa);
        float rdoa = glm::dot(ray.direction, oa), oaoa = glm::dot(oa, oa);
        // Near zero when the ray runs parallel to the axis; the side is then skipped and the end
        // spheres decide.
        float a = baba - bard * bard;
        float b = baba * rdoa - baoa * bard;
        float c = baba * oaoa - baoa * baoa - r * r * baba;
        float h = b * b - a * c;
        if (a > 1e-12f && h >= 0) {
            float t = (-b - std::sqrt(h)) / a;
            // Axis projection scaled by baba, so the segment spans 0 to baba without a division.
            float y = baoa + t * bard;
            if (t >= 0 && y > 0 && y < baba) best = t;
        }
    }
    float t;
    if (SphereEntry(ray, a_, r, t)) best = std::min(best, t);
    if (SphereEntry(ray, b_, r, t)) best = std::min(best, t);
    if (best == std::numeric_limits<float>::max() || best > maxDistance) return false;
    out.distance = best;
    out.point = ray.GetPoint(best);
    // Pointing away from the nearest segment point suits both side and caps.
    out.normal = math::Normalized(out.point - ClosestOnSegment(out.point, a_, b_));
    return true;
}

}  // namespace engine
