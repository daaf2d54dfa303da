#include "engine/physics/BoxCollider.h"

#include "engine/content/ScriptType.h"
#include "engine/physics/Bvh.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(BoxCollider, Collider)

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) { t.Field("size", &BoxCollider::size); }

Bounds BoxCollider::ComputeWorld(const Mat4& m) const { return Bounds::FromCenterSize(center, glm::abs(size)).Transformed(m); }

bool BoxCollider::RaycastShape(const Ray& ray, float maxDistance, LocalHit& out) const {
    // Solved in local space: the local direction is not normalised, so the ray parameter stays
    // the world distance even under non-uniform scale.
    Vec3 o = Vec3(worldToLocal_ * Vec4(ray.origin, 1));
    Vec3 d = glm::mat3(worldToLocal_) * ray.direction;
    Vec3 inv = Bvh::MakeInvDir(d);
    Vec3 h = glm::abs(size) * 0.5f;
    float tEnter = -std::numeric_limits<float>::max(), tExit = std::numeric_limits<float>::max();
    int axis = -1;
    for (int k = 0; k < 3; ++k) {
        float t1 = (center[k] - h[k] - o[k]) * inv[k];
        float t2 = (center[k] + h[k] - o[k]) * inv[k];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tEnter) {
            tEnter = t1;
            axis = k;
        }
        tExit = std::min(tExit, t2);
    }
    // tEnter < 0: the ray starts inside the box, which does not count as a hit.
    if (tEnter > tExit || tEnter < 0 || tEnter > maxDistance || axis < 0) return false;
    Vec3 nl(0);
    nl[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    out.distance = tEnter;
    out.point = ray.GetPoint(tEnter);
    out.normal = math::Normalized(glm::transpose(glm::mat3(worldToLocal_)) * nl);
    return true;
}

}  // namespace engine
