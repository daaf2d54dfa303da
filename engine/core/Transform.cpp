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
    if (Node* p = node_.parent()) {
        const Mat4& parentWorld = p->transform.localToWorld();
        Compose(parentWorld, p->transform.rotation(), localPosition_, localRotation_, localScale_, world_, worldRotation_);
    } else {
        ComposeRoot(localPosition_, localRotation_, localScale_, world_, worldRotation_);
    }
    dirty_ = false;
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
