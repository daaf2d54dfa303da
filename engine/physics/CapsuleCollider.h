#pragma once
// A capsule around `center`: a segment along the local X, Y or Z axis swept by `radius`.
// `height` is the full length, caps included. Under scale the radius follows the larger of the
// two cross axes and the height the axis itself.
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
    ENGINE_SCRIPT(CapsuleCollider)
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };

    CapsuleCollider() { WatchShape(&radius, reinterpret_cast<const char*>(&direction + 1) - reinterpret_cast<const char*>(&radius)); }

    // Keep these three together: they are watched as one run of bytes.
    float radius = 0.5f;
    float height = 2;
    Axis direction = Axis::Y;
    void SetRadius(float r) {
        radius = r;
        MarkShapeChanged();
    }
    void SetHeight(float h) {
        height = h;
        MarkShapeChanged();
    }
    void SetDirection(Axis a) {
        direction = a;
        MarkShapeChanged();
    }

    bool RaycastShape(const Ray& ray, float maxDistance, LocalHit& out) const override;
    static void Describe(TypeBuilder<CapsuleCollider>& t);

protected:
    Bounds ComputeWorld(const Mat4& localToWorld) const override;

private:
    mutable Vec3 a_{0}, b_{0};  // world segment ends
    mutable float worldRadius_ = 0;
};

}  // namespace engine
