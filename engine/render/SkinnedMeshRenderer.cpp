#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(SkinnedMeshRenderer, Renderer)

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
        .Field("bones", &SkinnedMeshRenderer::bones)
        .Field("rootBone", &SkinnedMeshRenderer::rootBone);
}

Mesh* SkinnedMeshRenderer::Skin() {
    Mesh* src = sharedMesh.get();
    if (!src || src->boneWeights.size() != src->vertices.size() || src->bindposes.empty() || bones.empty()) return nullptr;
    std::vector<Mat4> palette(bones.size(), Mat4(1));
    for (size_t b = 0; b < bones.size(); ++b) {
        Node* bone = bones[b].get();
        Mat4 bind = b < src->bindposes.size() ? src->bindposes[b] : Mat4(1);
        palette[b] = (bone ? bone->transform.localToWorld() : transform().localToWorld()) * bind;
    }
    if (!skinned_) skinned_ = std::make_unique<Mesh>();
    Mesh& out = *skinned_;
    out.vertices.resize(src->vertices.size());
    out.normals.resize(src->vertices.size());
    out.uv = src->uv;
    out.triangles = src->triangles;
    for (size_t i = 0; i < src->vertices.size(); ++i) {
        const BoneWeight& w = src->boneWeights[i];
        Mat4 m(0);
        float total = 0;
        for (int k = 0; k < 4; ++k) {
            int bi = w.index[static_cast<size_t>(k)];
            float wk = w.weight[static_cast<size_t>(k)];
            if (wk <= 0 || bi < 0 || static_cast<size_t>(bi) >= palette.size()) continue;
            m += palette[static_cast<size_t>(bi)] * wk;
            total += wk;
        }
        if (total <= 0) m = transform().localToWorld();
        else if (std::abs(total - 1) > 1e-4f) m = m * (1.0f / total);
        out.vertices[i] = Vec3(m * Vec4(src->vertices[i], 1));
        Vec3 n = i < src->normals.size() ? src->normals[i] : Vec3(0, 1, 0);
        Vec3 tn = Vec3(m * Vec4(n, 0));
        out.normals[i] = glm::length(tn) > 1e-12f ? glm::normalize(tn) : n;
    }
    out.MarkChanged();
    return &out;
}

}  // namespace engine
