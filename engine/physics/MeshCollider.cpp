/*
 * Puts a shared triangle mesh behind the collider interface. Each mesh set gets a fresh stamp,
 * which the base class watches as this shape's state; the mesh's bounds become the world box, and
 * rays are taken into local space for the mesh's own cast. Without a mesh the box is a default one
 * and every ray misses.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(MeshCollider, Collider)

namespace {
uint64_t g_meshStamps = 0;
}

// The mesh is a designer field so that content can give one and Instantiate shares it.
struct MeshColliderFields {
    static CollisionMeshPtr MeshCollider::*mesh() { return &MeshCollider::sharedMesh_; }
};

void MeshCollider::Describe(TypeBuilder<MeshCollider>& t) {
    // Loading and copying write the pointer before the collider is first synced, so they need no stamp.
    t.Field("mesh", MeshColliderFields::mesh());
}

void MeshCollider::SetSharedMesh(CollisionMeshPtr mesh) {
    sharedMesh_ = std::move(mesh);
    // The counter is shared by all mesh colliders and only goes up, so even setting the same mesh
    // again changes the stamp.
    meshStamp_ = ++g_meshStamps;
    MarkShapeChanged();
}

bool MeshCollider::SetMesh(std::span<const Vec3> vertices, std::span<const uint32_t> triangles, std::span<const Vec2> uv) {
    std::string why;
    auto m = CollisionMesh::Create(vertices, triangles, uv, &why);
    if (!m) Log::Error("MeshCollider on " + node().Path() + ": " + why);
    SetSharedMesh(std::move(m));
    return sharedMesh_ != nullptr;
}

Bounds MeshCollider::ComputeWorld(const Mat4& m) const {
    if (!sharedMesh_) return {};
    Bounds b = sharedMesh_->bounds();
    return Bounds{b.min + center, b.max + center}.Transformed(m);
}

bool MeshCollider::RaycastShape(const Ray& ray, float maxDistance, LocalHit& out) const {
    if (!sharedMesh_) return false;
    Vec3 o = Vec3(worldToLocal_ * Vec4(ray.origin, 1)) - center;
    // Left unnormalized on purpose: under a scale of 2 the local direction has length 0.5, so t
    // and maxDistance stay world distances.
    Vec3 d = glm::mat3(worldToLocal_) * ray.direction;
    CollisionMesh::Hit h;
    if (!sharedMesh_->Raycast(o, d, maxDistance, h)) return false;
    out.distance = h.t;
    out.point = ray.GetPoint(h.t);
    // Normals transform by the inverse transpose of localToWorld, and worldToLocal_ already is
    // that inverse.
    out.normal = math::Normalized(glm::transpose(glm::mat3(worldToLocal_)) * h.normal);
    out.barycentric = {1.0f - h.u - h.v, h.u, h.v};
    out.uv = sharedMesh_->TextureCoordAt(h);
    out.triangle = h.triangle;
    return true;
}

}  // namespace engine
