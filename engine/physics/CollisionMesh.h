#pragma once
// Triangles for a mesh collider, in the mesh's local space, with optional texture coordinates
// and a BVH over the triangles built once when the mesh is made. Immutable and shared: every
// collider using the same mesh (copies made by Instantiate included) shares one tree.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/content/FieldTraits.h"
#include "engine/physics/Bvh.h"

namespace engine {

class CollisionMesh {
public:
    // Null (and the reason in *error) when an index is out of range, the index count is not a
    // multiple of three, or the texture coordinates do not match the vertices one to one.
    static std::shared_ptr<const CollisionMesh> Create(std::span<const Vec3> vertices, std::span<const uint32_t> triangles,
                                                       std::span<const Vec2> uv = {}, std::string* error = nullptr,
                                                       std::string assetPath = {});

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& triangles() const { return triangles_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    // The mesh asset file it was read from (content: {"asset": "meshes/mug.json"}); empty when
    // it was given inline or built in code.
    const std::string& assetPath() const { return assetPath_; }
    size_t triangleCount() const { return triangles_.size() / 3; }
    Bounds bounds() const { return bvh_.bounds(); }
    const Bvh& bvh() const { return bvh_; }

    struct Hit {
        float t = 0;         // along the (unnormalised) query direction
        float u = 0, v = 0;  // barycentric weights of the triangle's second and third corner
        int triangle = -1;
        Vec3 normal{0};  // local, not normalised, facing against the query direction
    };
    // Closest triangle hit with 0 <= t <= maxT, from either side.
    bool Raycast(Vec3 origin, Vec3 direction, float maxT, Hit& hit) const;
    Vec2 TextureCoordAt(const Hit& hit) const;

private:
    struct Tri {
        Vec3 v0, e1, e2;
    };
    std::vector<Vec3> vertices_;
    std::vector<uint32_t> triangles_;
    std::vector<Vec2> uv_;
    std::string assetPath_;
    Bvh bvh_;
    std::vector<Tri> tris_;  // in the tree's leaf order, for linear access
};

using CollisionMeshPtr = std::shared_ptr<const CollisionMesh>;

// Content form: {"vertices": [[x, y, z], ...], "triangles": [i, ...], "uv": [[u, v], ...]}, the same
// read from a mesh asset file ({"asset": "meshes/mug.json"}, the file a MeshFilter draws), or null.
template <>
struct FieldTraits<CollisionMeshPtr> {
    static constexpr FieldKind kind = FieldKind::Other;
    static const char* Name() { return "CollisionMesh"; }
    static void Load(CollisionMeshPtr& v, const Json& j, LoadContext& ctx);
    static Json Save(const CollisionMeshPtr& v, SaveContext& ctx);
    static void Copy(CollisionMeshPtr& d, const CollisionMeshPtr& s, const CloneMap&) { d = s; }
};

}  // namespace engine
