#pragma once
// A collider made of triangles, with texture coordinates, for ray casts that need to know
// where on a surface they landed. The triangles' tree is built once per mesh in the mesh's
// local space; a ray is moved into local space instead of moving the triangles.
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMesh.h"

namespace engine {

class MeshCollider : public Collider {
    ENGINE_SCRIPT(MeshCollider)
public:
    MeshCollider() { WatchShape(&meshStamp_, sizeof(meshStamp_)); }

    bool hasMesh() const { return sharedMesh_ != nullptr && sharedMesh_->triangleCount() > 0; }
    const CollisionMeshPtr& sharedMesh() const { return sharedMesh_; }
    void SetSharedMesh(CollisionMeshPtr mesh);
    // From any mesh data. Bad data (see CollisionMesh::Create) logs an error and leaves no mesh.
    bool SetMesh(std::span<const Vec3> vertices, std::span<const uint32_t> triangles, std::span<const Vec2> uv = {});
    // Any mesh type with vertices, triangles and uv sequences (a render mesh, a generated one).
    template <typename M>
    requires requires(const M& m) {
        m.vertices;
        m.triangles;
        m.uv;
    }
    bool SetMeshFrom(const M& m) {
        return SetMesh(std::span<const Vec3>(m.vertices.data(), m.vertices.size()),
                       std::span<const uint32_t>(m.triangles.data(), m.triangles.size()), std::span<const Vec2>(m.uv.data(), m.uv.size()));
    }

    bool RaycastShape(const Ray& ray, float maxDistance, LocalHit& out) const override;
    static void Describe(TypeBuilder<MeshCollider>& t);

protected:
    Bounds ComputeWorld(const Mat4& localToWorld) const override;

private:
    friend struct MeshColliderFields;
    CollisionMeshPtr sharedMesh_;
    uint64_t meshStamp_ = 0;  // bumped with each new mesh, so cached world bounds refresh
};

}  // namespace engine
