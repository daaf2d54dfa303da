#pragma once
// Triangle mesh data: positions, normals, texture coordinates and indices, plus bone weights
// and bind poses for skinned meshes. Generated primitives are unit sized and centred.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/core/Math.h"

namespace engine {

struct BoneWeight {
    std::array<int, 4> index{0, 0, 0, 0};
    std::array<float, 4> weight{1, 0, 0, 0};
};

// A morph target: per-vertex offsets added to the shape by its weight.
struct BlendShape {
    std::string name;
    std::vector<Vec3> deltaVertices;  // one per vertex
    std::vector<Vec3> deltaNormals;   // one per vertex, or empty
};

class Mesh : public Asset {
public:
    Mesh() = default;
    ~Mesh() override;
    const char* AssetKind() const override { return "mesh"; }

    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;            // one per vertex, or empty (then RecalculateNormals)
    std::vector<Vec2> uv;                 // one per vertex, or empty
    std::vector<uint32_t> triangles;      // three indices per triangle
    std::vector<BoneWeight> boneWeights;  // one per vertex for skinned meshes
    std::vector<Mat4> bindposes;          // inverse bind matrix per bone
    std::vector<BlendShape> blendShapes;  // weighted by the skinned mesh renderer that draws the mesh

    // Call after editing the arrays so the GPU copy and bounds follow.
    void MarkChanged() { ++version_; }
    void RecalculateNormals();
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
    // Throws std::invalid_argument naming what is wrong (sizes, indices out of range).
    void Validate() const;

    // Unit primitives: "cube" (1 x 1 x 1), "sphere" (diameter 1), "capsule" (height 2, diameter 1),
    // "cylinder" (height 2, diameter 1), "plane" (10 x 10 in XZ, facing +Y), "quad" (1 x 1 in XY, facing -Z).
    static std::unique_ptr<Mesh> CreatePrimitive(const std::string& name);
    // The engine's shared copy of a primitive (made once per engine); null for an unknown name.
    static Mesh* Primitive(const std::string& name);
    static const std::vector<std::string>& PrimitiveNames();

    uint64_t version() const { return version_; }
    // GPU side, managed by GlDevice.
    unsigned gpuVao = 0, gpuVbo = 0, gpuIbo = 0;
    int gpuIndexCount = 0;
    uint64_t gpuVersion = 0, gpuGeneration = 0;

private:
    uint64_t version_ = 1;
};

}  // namespace engine
