#pragma once
// A mesh deformed by a list of bone nodes. Each vertex follows up to four bones by weight,
// through the mesh's bind poses; without weights or bind poses the mesh is drawn rigidly at
// the root bone (else at this node). Rig tools re-bind bones and rootBone at run time.
// The mesh's morph targets (blend shapes) are added first, each by its weight here; clips
// animate the weights.
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class Node;

class SkinnedMeshRenderer : public Renderer {
    ENGINE_SCRIPT(SkinnedMeshRenderer)
public:
    Ref<Mesh> sharedMesh;
    std::vector<Ref<Node>> bones;
    Ref<Node> rootBone;
    std::vector<float> blendShapeWeights;  // per morph target of the mesh; missing ones are 0

    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);

    // The deformed copy drawn this frame (world space); null when drawn rigidly.
    Mesh* Skin();

    static void Describe(TypeBuilder<SkinnedMeshRenderer>& t);

private:
    std::unique_ptr<Mesh> skinned_;
    std::vector<float> palette_;
    std::vector<Vec3> morphed_, morphedNormals_;  // the shape after its morph targets  // per bone, the rows of its affine skinning matrix
    // The source whose topology the skinned copy holds (compared, never dereferenced).
    const Mesh* skinnedFrom_ = nullptr;
    uint64_t skinnedVersion_ = 0;
};

}  // namespace engine
