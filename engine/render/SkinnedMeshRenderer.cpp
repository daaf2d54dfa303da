/*
 * Deforms a mesh on the CPU in two stages: morph targets are added to the source shape, then each
 * vertex is moved to world space by a weighted blend of bone matrices. Skin does both on each
 * call, reading the weights that SetBlendShapeWeight stores and reusing the member buffers. The
 * mesh it returns belongs to this renderer and is overwritten by the next call.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(SkinnedMeshRenderer, Renderer)

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
        .Field("bones", &SkinnedMeshRenderer::bones)
        .Field("rootBone", &SkinnedMeshRenderer::rootBone)
        .Field("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights);
}

// An index outside the stored list reads as 0, so the list may be shorter than the mesh's morph
// targets.
float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && static_cast<size_t>(index) < blendShapeWeights.size() ? blendShapeWeights[static_cast<size_t>(index)] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    // The upper bound keeps a stray index from growing the list past 4097 entries, and a NaN or
    // infinite weight would spread into each vertex its target moves.
    if (index < 0 || index > 4096 || !std::isfinite(weight)) return;
    if (static_cast<size_t>(index) >= blendShapeWeights.size()) blendShapeWeights.resize(static_cast<size_t>(index) + 1, 0.0f);
    blendShapeWeights[static_cast<size_t>(index)] = weight;
}

Mesh* SkinnedMeshRenderer::Skin() {
    Mesh* src = sharedMesh.get();
    if (!src) return nullptr;
    const size_t n = src->vertices.size();
    // Skinning needs one BoneWeight per vertex, since the loop below reads boneWeights[i] for each
    // of them.
    const bool skinning = src->boneWeights.size() == n && !src->bindposes.empty() && !bones.empty();
    if (!skinning && src->blendShapes.empty()) return nullptr;
    // The shape with its morph targets, before any bone moves it.
    const std::vector<Vec3>* shape = &src->vertices;
    const std::vector<Vec3>* shapeNormals = &src->normals;
    bool anyWeight = false;
    // With all weights at 0 the source arrays are used directly and no copy is made.
    for (size_t b = 0; b < src->blendShapes.size(); ++b) anyWeight |= GetBlendShapeWeight(static_cast<int>(b)) != 0;
    if (anyWeight) {
        // Starts from the source shape each time; adding to the last result would pile the deltas
        // up from call to call.
        morphed_ = src->vertices;
        morphedNormals_ = src->normals;
        bool normalsMoved = false;
        for (size_t b = 0; b < src->blendShapes.size(); ++b) {
            const float w = GetBlendShapeWeight(static_cast<int>(b));
            const BlendShape& bs = src->blendShapes[b];
            // A target made for another vertex count is skipped, as its deltas would not line up.
            if (w == 0 || bs.deltaVertices.size() != n) continue;
            for (size_t i = 0; i < n; ++i) morphed_[i] += w * bs.deltaVertices[i];
            if (bs.deltaNormals.size() == n && morphedNormals_.size() == n) {
                for (size_t i = 0; i < n; ++i) morphedNormals_[i] += w * bs.deltaNormals[i];
                normalsMoved = true;
            }
        }
        if (normalsMoved)
            for (Vec3& v : morphedNormals_) {
                const float len = glm::length(v);
                if (len > 1e-12f) v /= len;
            }
        shape = &morphed_;
        shapeNormals = &morphedNormals_;
    }
    // Each bone's skinning matrix as the three rows of an affine transform.
    const size_t nb = skinning ? bones.size() : 0;
    // Twelve floats per bone: bone 2 starts at 24. The fourth row of an affine matrix is 0, 0, 0,
    // 1 and is left out.
    palette_.resize(nb * 12);
    for (size_t b = 0; b < nb; ++b) {
        Node* bone = bones[b].get();
        Mat4 bind = b < src->bindposes.size() ? src->bindposes[b] : Mat4(1);
        // The bind pose is applied first, then the bone's world matrix. A missing bone falls back
        // to this node, a missing bind pose to identity.
        Mat4 m = (bone ? bone->transform.localToWorld() : transform().localToWorld()) * bind;
        float* row = &palette_[b * 12];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) row[r * 4 + c] = m[c][r];
    }
    // Unweighted vertices (and a mesh that only morphs) sit where the rigid drawing puts them.
    Mat4 own = (skinning || !rootBone ? transform() : rootBone->transform).localToWorld();
    float rigid[12];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) rigid[r * 4 + c] = own[c][r];

    if (!skinned_) skinned_ = std::make_unique<Mesh>();
    Mesh& out = *skinned_;
    // The topology only changes with the source mesh.
    if (skinnedFrom_ != src || skinnedVersion_ != src->version()) {
        out.uv = src->uv;
        out.triangles = src->triangles;
        skinnedFrom_ = src;
        skinnedVersion_ = src->version();
    }
    out.vertices.resize(n);
    out.normals.resize(n);
    const bool haveNormals = shapeNormals->size() == n;
    const float* pal = palette_.data();
    for (size_t i = 0; i < n; ++i) {
        float m[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        float total = 0;
        for (int k = 0; k < 4 && skinning; ++k) {
            const BoneWeight& w = src->boneWeights[i];
            const int bi = w.index[static_cast<size_t>(k)];
            const float wk = w.weight[static_cast<size_t>(k)];
            // Influences without weight or with a bone index outside the palette are left out;
            // total then counts the rest.
            if (wk <= 0 || bi < 0 || static_cast<size_t>(bi) >= nb) continue;
            const float* p = pal + static_cast<size_t>(bi) * 12;
            for (int e = 0; e < 12; ++e) m[e] += p[e] * wk;
            total += wk;
        }
        if (total <= 0) {
            std::copy(rigid, rigid + 12, m);
        } else if (std::abs(total - 1) > 1e-4f) {
            // Brings the weights back to a sum of 1: with 0.5 and 0.3 the total is 0.8 and the
            // matrix is scaled by 1.25. Otherwise the vertex would be pulled towards the world
            // origin.
            const float inv = 1.0f / total;
            for (float& e : m) e *= inv;
        }
        const Vec3 v = (*shape)[i];
        out.vertices[i] = Vec3(m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3], m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7],
                               m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11]);
        const Vec3 nv = haveNormals ? (*shapeNormals)[i] : Vec3(0, 1, 0);
        // Normals leave out the translation in m[3], m[7] and m[11], as they are directions.
        const Vec3 tn(m[0] * nv.x + m[1] * nv.y + m[2] * nv.z, m[4] * nv.x + m[5] * nv.y + m[6] * nv.z, m[8] * nv.x + m[9] * nv.y + m[10] * nv.z);
        const float len2 = glm::dot(tn, tn);
        // A normal squashed to almost nothing keeps its untransformed value instead of being
        // divided by zero.
        out.normals[i] = len2 > 1e-24f ? tn / std::sqrt(len2) : nv;
    }
    out.MarkChanged();
    return &out;
}

}  // namespace engine
