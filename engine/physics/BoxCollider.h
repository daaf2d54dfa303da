#pragma once
// A box around `center` with edge lengths `size`, in the node's local space.
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
    ENGINE_SCRIPT(BoxCollider)
public:
    BoxCollider() { WatchShape(&size, sizeof(size)); }

    Vec3 size{1, 1, 1};
    void SetSize(Vec3 s) {
        size = s;
        MarkShapeChanged();
    }

    bool RaycastShape(const Ray& ray, float maxDistance, LocalHit& out) const override;
    static void Describe(TypeBuilder<BoxCollider>& t);

protected:
    Bounds ComputeWorld(const Mat4& localToWorld) const override;
};

}  // namespace engine
