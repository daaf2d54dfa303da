/*
 * Declares a sphere collider with a local radius and a cached world centre and radius. The const
 * getters call Sync before reading the cache, which is why those fields are mutable.
 */
#pragma once
// A sphere around `center`. Under non-uniform scale its radius follows the largest axis scale.
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
    ENGINE_SCRIPT(SphereCollider)
public:
    SphereCollider() { WatchShape(&radius, sizeof(radius)); }

    float radius = 0.5f;
    // Flags the change at once, while a direct write to radius is picked up only after the next
    // phase begins.
    void SetRadius(float r) {
        radius = r;
        MarkShapeChanged();
    }

    Vec3 worldCenter() const {
        Sync();
        return worldCenter_;
    }
    float worldRadius() const {
        Sync();
        return worldRadius_;
    }

    bool RaycastShape(const Ray& ray, float maxDistance, LocalHit& out) const override;
    static void Describe(TypeBuilder<SphereCollider>& t);

protected:
    Bounds ComputeWorld(const Mat4& localToWorld) const override;

private:
    mutable Vec3 worldCenter_{0};
    mutable float worldRadius_ = 0;
};

}  // namespace engine
