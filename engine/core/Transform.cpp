#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Node.h"

namespace engine {
namespace {
uint64_t g_poseVersion = 1;
}

uint64_t Transform::poseStamp() { return g_poseVersion; }

void Transform::MarkDirty() {
    version_ = ++g_poseVersion;
    if (dirty_) return;  // children are already dirty: dirtiness always covers the whole subtree
    dirty_ = true;
    for (auto& c : node_.children()) c->transform.MarkDirty();
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    dirty_ = false;
    MarkDirty();
}
void Transform::SetLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    dirty_ = false;
    MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    dirty_ = false;
    MarkDirty();
}

void Transform::Recompute() const {
    // T * R * S written out (the same values, without two matrix products).
    Mat4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = Vec4(localPosition_, 1.0f);
    if (Node* p = node_.parent()) {
        world_ = p->transform.localToWorld() * local;
        worldRotation_ = glm::normalize(p->transform.rotation() * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

const Mat4& Transform::localToWorld() const {
    if (dirty_) Recompute();
    return world_;
}

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

Quat Transform::rotation() const {
    if (dirty_) Recompute();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (Node* p = node_.parent(); p; p = p->parent()) s *= p->transform.localScale();
    return s;
}

void Transform::SetPosition(Vec3 p) {
    if (Node* parent = node_.parent()) SetLocalPosition(Vec3(parent->transform.worldToLocal() * Vec4(p, 1)));
    else SetLocalPosition(p);
}

void Transform::SetRotation(Quat q) {
    if (Node* parent = node_.parent()) SetLocalRotation(glm::inverse(parent->transform.rotation()) * q);
    else SetLocalRotation(q);
}

}  // namespace engine
