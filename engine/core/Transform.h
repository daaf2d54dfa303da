#pragma once
// Local pose of a node, with world values derived on demand and cached behind a dirty flag.
#include "engine/core/Math.h"

namespace engine {

class Node;

class Transform {
public:
    explicit Transform(Node& node) : node_(node) {}

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(math::FromEuler(degrees)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
    Vec3 lossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 degrees) { SetRotation(math::FromEuler(degrees)); }

    Vec3 forward() const { return math::Forward(rotation()); }
    Vec3 up() const { return math::Up(rotation()); }
    Vec3 right() const { return math::Right(rotation()); }

    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    Vec3 TransformPoint(Vec3 p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
    Vec3 InverseTransformPoint(Vec3 p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }

    void Translate(Vec3 delta) { SetPosition(position() + delta); }
    void Rotate(Vec3 eulerDegrees) { SetLocalRotation(localRotation_ * math::FromEuler(eulerDegrees)); }
    void SetPositionAndRotation(Vec3 p, Quat q) {
        SetPosition(p);
        SetRotation(q);
    }

    Node& node() const { return node_; }
    // Bumped on every change of this node's pose or an ancestor's; lets caches skip work.
    uint64_t version() const { return version_; }
    // The newest version handed out to any transform: unchanged means no pose changed anywhere.
    static uint64_t poseStamp();

    void MarkDirty();

private:
    void Recompute() const;

    Node& node_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable Mat4 world_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable bool dirty_ = true;
    uint64_t version_ = 1;
};

}  // namespace engine
