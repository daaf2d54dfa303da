#pragma once
// Local pose of a node, with world values derived on demand and cached behind a dirty flag.
#include "engine/core/Math.h"

namespace engine {

class Node;

// Told when a transform's own local pose is set (not when an ancestor moves), so that a cache
// of results that depend on it is redone only when it moved: the UI lays out what moved.
class PoseListener {
public:
    virtual void OnLocalPoseSet() = 0;

protected:
    ~PoseListener() = default;
};

class Transform {
public:
    explicit Transform(Node& node) : node_(node) {}

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalPosition(Vec3 p);
    // By reference: a quaternion passed by value arrives in two halves that the callee must
    // join through memory, which stalls a loop setting many.
    void SetLocalRotation(const Quat& q);
    // SetLocalRotation for a rotation already normalised the way it does (glm::normalize), for
    // loops that normalise many rotations first so that their square roots overlap.
    void SetNormalizedLocalRotation(const Quat& q) {
        localRotation_ = q;
        dirty_ = false;
        MarkDirty();
        if (listener_) listener_->OnLocalPoseSet();
    }
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(math::FromEuler(degrees)); }
    // All three at once, marked changed once (the rotation is normalised as SetLocalRotation does).
    void SetLocalPose(const Vec3& p, const Quat& q, const Vec3& s) {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
        localScale_ = s;
        dirty_ = false;
        MarkDirty();
        if (listener_) listener_->OnLocalPoseSet();
    }

    Vec3 position() const { return Vec3(localToWorld()[3]); }
    Quat rotation() const {
        if (dirty_) Recompute();
        return worldRotation_;
    }
    Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
    Vec3 lossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(const Quat& q);
    void SetEulerAngles(Vec3 degrees) { SetRotation(math::FromEuler(degrees)); }

    Vec3 forward() const { return math::Forward(rotation()); }
    Vec3 up() const { return math::Up(rotation()); }
    Vec3 right() const { return math::Right(rotation()); }

    const Mat4& localToWorld() const {
        if (dirty_) Recompute();
        return world_;
    }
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
    // One listener per transform (the node's rectangle); null for none.
    void SetPoseListener(PoseListener* l) { listener_ = l; }
    PoseListener* poseListener() const { return listener_; }

    // The world pose of a local pose below a parent's world pose: what localToWorld() and
    // rotation() hold. Public so that code keeping its own copies of a chain's world poses
    // gets the very same values.
    static void Compose(const Mat4& parentWorld, const Quat& parentRotation, const Vec3& p, const Quat& q, const Vec3& s, Mat4& world, Quat& rotation);
    // Compose's translation alone.
    static Vec4 ComposePosition(const Mat4& parentWorld, const Vec3& p) { return parentWorld[0] * p.x + parentWorld[1] * p.y + parentWorld[2] * p.z + parentWorld[3]; }
    // Compose for a node without a parent.
    static void ComposeRoot(const Vec3& p, const Quat& q, const Vec3& s, Mat4& world, Quat& rotation);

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
    PoseListener* listener_ = nullptr;
};

}  // namespace engine
