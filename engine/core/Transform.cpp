/*
 * Keeps a node's local pose and derives its world matrix and rotation only when they are read. A
 * setter stores the local value, marks the subtree dirty, then tells its own listener; the next
 * read recomputes from the topmost dirty ancestor down. The world setters convert into the
 * parent's space and end in the local ones.
 */
#include "engine/core/Transform.h"

#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Node.h"
#include "engine/core/Lanes.h"

namespace engine {
namespace {
uint64_t g_poseVersion = 1;
}

uint64_t Transform::poseStamp() { return g_poseVersion; }

// A clean node implies clean ancestors, because recomputing a child reads its parent first; the
// early return relies on that.
void Transform::MarkDirty() {
    version_ = ++g_poseVersion;
    if (dirty_) return;  // children are already dirty: dirtiness always covers the whole subtree
    dirty_ = true;
    for (auto& c : node_.children()) c->transform.MarkDirty();
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    // Clearing the flag gets MarkDirty past its early return, so direct children receive new
    // versions even if this pose was already dirty.
    dirty_ = false;
    MarkDirty();
    if (listener_) listener_->OnLocalPoseSet();
}
void Transform::SetLocalRotation(const Quat& q) { SetNormalizedLocalRotation(glm::normalize(q)); }
void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    dirty_ = false;
    MarkDirty();
    if (listener_) listener_->OnLocalPoseSet();
}

// T * R * S under the parent, column by column in four-wide vectors: every lane does what the
// scalar product does, in the same order, so the values are those of parentWorld * local.
void Transform::Compose(const Mat4& parentWorld, const Quat& parentRotation, const Vec3& p, const Quat& q, const Vec3& s, Mat4& world, Quat& rotation) {
    using V = float __attribute__((vector_size(16)));
    V c0, c1, c2, c3;
    std::memcpy(&c0, &parentWorld[0], sizeof c0);
    std::memcpy(&c1, &parentWorld[1], sizeof c1);
    std::memcpy(&c2, &parentWorld[2], sizeof c2);
    std::memcpy(&c3, &parentWorld[3], sizeof c3);
    const glm::mat3 r = glm::mat3_cast(q);
    const float scale[3] = {s.x, s.y, s.z};
    for (int c = 0; c < 3; ++c) {
        const float k = scale[c];
        // The zero term looks idle but keeps the scalar product's exact result.
        const V col = c0 * (r[c][0] * k) + c1 * (r[c][1] * k) + c2 * (r[c][2] * k) + c3 * (0.0f * k);
        std::memcpy(&world[c], &col, sizeof col);
    }
    const V t = c0 * p.x + c1 * p.y + c2 * p.z + c3;
    std::memcpy(&world[3], &t, sizeof t);
    rotation = lanes::Store(lanes::Normalize(lanes::Mul(lanes::Load(parentRotation), lanes::Load(q))));
}

void Transform::ComposeRoot(const Vec3& p, const Quat& q, const Vec3& s, Mat4& world, Quat& rotation) {
    world = glm::mat4_cast(q);
    world[0] *= s.x;
    world[1] *= s.y;
    world[2] *= s.z;
    world[3] = Vec4(p, 1.0f);
    rotation = q;
}

void Transform::Recompute() const {
    if (Node* p = node_.parent()) {
        // Refreshes dirty ancestors recursively, so the rotation read next is already current.
        const Mat4& parentWorld = p->transform.localToWorld();
        Compose(parentWorld, p->transform.rotation(), localPosition_, localRotation_, localScale_, world_, worldRotation_);
    } else {
        ComposeRoot(localPosition_, localRotation_, localScale_, world_, worldRotation_);
    }
    dirty_ = false;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    // Multiplies per axis and ignores rotations between levels: (1,2,1) under (2,2,2) gives
    // (2,4,2).
    for (Node* p = node_.parent(); p; p = p->parent()) s *= p->transform.localScale();
    return s;
}

void Transform::SetPosition(Vec3 p) {
    // With a parent at (10,0,0) scaled by 2, world (14,0,0) becomes local (2,0,0).
    if (Node* parent = node_.parent()) SetLocalPosition(Vec3(parent->transform.worldToLocal() * Vec4(p, 1)));
    else SetLocalPosition(p);
}

void Transform::SetRotation(const Quat& q) {
    if (Node* parent = node_.parent()) SetLocalRotation(glm::inverse(parent->transform.rotation()) * q);
    else SetLocalRotation(q);
}

}  // namespace engine
