/*
 * Computes a sphere's world box and its ray hits. ComputeWorld caches the world centre and radius
 * that RaycastShape reads, so the collider must be synced before a cast.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/content/ScriptType.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(SphereCollider, Collider)

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) { t.Field("radius", &SphereCollider::radius); }

Bounds SphereCollider::ComputeWorld(const Mat4& m) const {
    worldCenter_ = Vec3(m * Vec4(center, 1));
    float s = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
    worldRadius_ = std::fabs(radius) * s;
    return {worldCenter_ - Vec3(worldRadius_), worldCenter_ + Vec3(worldRadius_)};
}

bool SphereCollider::RaycastShape(const Ray& ray, float maxDistance, LocalHit& out) const {
    Vec3 oc = ray.origin - worldCenter_;
    float b = glm::dot(oc, ray.direction);
    float c = glm::dot(oc, oc) - worldRadius_ * worldRadius_;
    if (c <= 0) return false;  // starts inside
    if (b > 0) return false;   // pointing away
    // With a unit direction the hit solves t² + 2bt + c = 0, and the smaller root is the entry.
    // From 5 units away, aimed at the centre of a radius 1 sphere: b = -5, c = 24, disc = 1, t =
    // 4.
    float disc = b * b - c;
    if (disc < 0) return false;
    float t = -b - std::sqrt(disc);
    if (t < 0 || t > maxDistance) return false;
    out.distance = t;
    out.point = ray.GetPoint(t);
    out.normal = math::Normalized(out.point - worldCenter_);
    return true;
}

}  // namespace engine
