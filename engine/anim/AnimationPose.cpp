/*
 * Turns sampled clip curves into writes on nodes, script fields and renderer hooks. Bind matches a
 * clip's curves to shared slots once; after that a frame is Begin, one Add per playing clip, then
 * Apply. Add piles weighted samples into sums that run parallel to the slots, and Apply divides
 * them by their weight and writes the results. Transform and rotation slots first collect in a
 * per-node group, so position, rotation and scale are set whole rather than one component at a
 * time. Handles from Bind are indices that hold until Clear.
 */
#include "engine/anim/AnimationPose.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationHooks.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Node.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// The engine's Euler order (Z, then X, then Y: q = qY * qX * qZ) from half-angle sines, without
// going through a matrix: this runs for every animated rotation every frame.
Quat EulerToQuat(Vec3 deg) {
    // Quat takes w first. For (0, 90, 0) degrees h.y is 45 degrees, so qx and qz are identity and
    // the result is (0.707, 0, 0.707, 0).
    Vec3 h = glm::radians(deg) * 0.5f;
    float sx = std::sin(h.x), cx = std::cos(h.x);
    float sy = std::sin(h.y), cy = std::cos(h.y);
    float sz = std::sin(h.z), cz = std::cos(h.z);
    Quat qx(cx, sx, 0, 0), qy(cy, 0, sy, 0), qz(cz, 0, 0, sz);
    return qy * qx * qz;
}
}  // namespace

// Clips are matched by address, not by name or content, and the index found is the handle that Add
// takes.
int AnimationPose::Find(const AnimationClip& clip) const {
    for (size_t i = 0; i < bound_.size(); ++i)
        if (bound_[i].clip == &clip) return static_cast<int>(i);
    return -1;
}

// The whole tuple has to match, so two clips animating one field of one script get the same index
// and blend, while another component gets its own. The linear search runs while binding, not per
// frame.
int AnimationPose::SlotFor(SlotKind kind, Node& target, int component, Script* script, const FieldDesc* field,
                           const std::string& material) {
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (s.kind == kind && s.node.get() == &target && s.component == component && s.script.get() == script && s.field == field &&
            s.material == material)
            return static_cast<int>(i);
    }
    Slot s;
    s.kind = kind;
    s.node = Ref<Node>(&target);
    s.component = component;
    s.script = Ref<Script>(script);
    s.field = field;
    s.material = material;
    // An index rather than a pointer, because rotations_ may reallocate as it grows.
    if (kind == SlotKind::Rotation) {
        s.rotation = static_cast<int>(rotations_.size());
        rotations_.push_back({});
    }
    // Euler and quaternion slots of one node join the same group, which lets ApplyGroup choose
    // between them when both are written.
    if (kind == SlotKind::Transform || kind == SlotKind::Rotation) {
        for (size_t g = 0; g < groups_.size(); ++g)
            if (groups_[g].node.get() == &target) s.group = static_cast<int>(g);
        if (s.group < 0) {
            groups_.push_back(Group{});
            groups_.back().node = Ref<Node>(&target);
            s.group = static_cast<int>(groups_.size() - 1);
        }
    }
    // sums_ must grow together with slots_: Add and Apply use one index for both.
    slots_.push_back(std::move(s));
    sums_.push_back({});
    return static_cast<int>(slots_.size() - 1);
}

// A clip that is already bound returns its old handle without looking at root, so one pose serves
// one root until Clear.
int AnimationPose::Bind(const AnimationClip& clip, Node& root) {
    if (int i = Find(clip); i >= 0) return i;
    Bound b;
    b.clip = &clip;
    // A curve that fails below keeps -1 and Add passes over it; the clip's other curves still
    // play.
    b.slotOfCurve.assign(clip.curves.size(), -1);
    b.hint.assign(clip.curves.size(), 0);
    auto error = [&](int index, const char* field, const std::string& why) {
        Log::Error(clip.assetPath + ": /curves/" + std::to_string(index) + "/" + field + ": " + why);
    };
    for (size_t i = 0; i < clip.curves.size(); ++i) {
        const ClipCurve& c = clip.curves[i];
        Node* target = c.path.empty() ? &root : root.Find(c.path);
        if (!target) {
            error(c.jsonIndex, "path", "no node '" + c.path + "' under '" + root.Path() + "'");
            continue;
        }
        switch (c.target) {
            case ClipTarget::Transform:
                b.slotOfCurve[i] = SlotFor(SlotKind::Transform, *target, c.component, nullptr, nullptr, "");
                break;
            case ClipTarget::Rotation:
                b.slotOfCurve[i] = SlotFor(SlotKind::Rotation, *target, 0, nullptr, nullptr, "");
                break;
            case ClipTarget::BlendShape:
                b.slotOfCurve[i] = SlotFor(SlotKind::BlendShape, *target, c.component, nullptr, nullptr, "");
                break;
            case ClipTarget::Active:
                b.slotOfCurve[i] = SlotFor(SlotKind::Active, *target, 0, nullptr, nullptr, "");
                break;
            case ClipTarget::MaterialFloat:
                b.slotOfCurve[i] = SlotFor(SlotKind::Material, *target, 0, nullptr, nullptr, c.name);
                break;
            case ClipTarget::ScriptField: {
                Script* s = target->GetScriptByType(c.scriptType);
                if (!s) {
                    error(c.jsonIndex, "script", "node '" + target->Path() + "' has no script '" + c.scriptType + "'");
                    break;
                }
                const FieldDesc* f = s->Type().FindField(c.name);
                // Apply calls setNumber without testing it, so a field that lacks one must not get
                // a slot.
                if (!f || !f->setNumber) {
                    error(c.jsonIndex, "field", "script '" + s->TypeName() + "' has no numeric field '" + c.name + "'");
                    break;
                }
                b.slotOfCurve[i] = SlotFor(SlotKind::Field, *target, 0, s, f, "");
                break;
            }
        }
    }
    // Events are only checked here, not stored. One script on the root itself is enough if it has
    // the operation and the argument converts to its type.
    for (const ClipEvent& e : clip.events) {
        bool found = false;
        for (auto& s : root.scripts()) {
            if (!e.scriptType.empty() && !s->IsA(e.scriptType)) continue;
            const OpDesc* op = s->Type().FindOp(e.op);
            OpArg conv;
            if (op && ConvertOpArg(e.arg, op->arg, conv)) found = true;
        }
        if (!found)
            Log::Error(clip.assetPath + ": /events/" + std::to_string(e.jsonIndex) + "/op: no script on '" + root.Path() +
                       "' has an operation '" + e.op + "'" + (e.scriptType.empty() ? "" : " (script " + e.scriptType + ")"));
    }
    // The clip is recorded even when curves failed, so a repeated Bind does not log the same
    // errors again.
    bound_.push_back(std::move(b));
    return static_cast<int>(bound_.size() - 1);
}

// A weight of zero is what marks a slot as untouched for Apply.
void AnimationPose::Begin() {
    std::fill(sums_.begin(), sums_.end(), Sum{});
    std::fill(rotations_.begin(), rotations_.end(), RotationSum{});
}

void AnimationPose::Add(int bound, double localTime, float weight) {
    if (bound < 0 || weight <= 0) return;
    Bound& b = bound_[static_cast<size_t>(bound)];
    const AnimationClip* clip = b.clip;
    const float t = static_cast<float>(localTime);
    const size_t n = clip->curves.size();
    for (size_t i = 0; i < n; ++i) {
        int si = b.slotOfCurve[i];
        if (si < 0) continue;
        Sum& s = sums_[static_cast<size_t>(si)];
        const ClipCurve& c = clip->curves[i];
        if (c.target == ClipTarget::Rotation) {
            RotationSum& r = rotations_[static_cast<size_t>(slots_[static_cast<size_t>(si)].rotation)];
            Quat q = c.rotation.Evaluate(t, b.hint[i]);
            // q and -q are one rotation: blend on the accumulated side, or a cross-fade swings the long way.
            if (glm::dot(r.acc, q) < 0) q = -q;
            r.acc += q * weight;
            r.weight += weight;
            // Apply looks at this weight to see that the slot was touched; the blended value
            // itself stays in rotations_.
            s.weight += weight;
            continue;
        }
        s.acc += weight * c.curve.Evaluate(t, b.hint[i]);
        s.weight += weight;
    }
}

// Bits 0 to 2 of the mask are position, 3 to 5 Euler angles, 6 to 8 scale. Axes without a bit keep
// the transform's current value.
void AnimationPose::ApplyGroup(Group& g) {
    Node* n = g.node.get();
    uint16_t m = g.touched;
    // Cleared before the node test, so a destroyed node leaves no stale bits behind.
    g.touched = 0;
    if (!n) return;
    Transform& tr = n->transform;
    if (m & 0x7) {
        Vec3 p = tr.localPosition();
        for (int i = 0; i < 3; ++i)
            if (m & (1u << i)) p[i] = g.v[i];
        // A pose held at the same value leaves the transform's version alone, so the layouts and
        // caches keyed on it (the UI's rectangles under an idle panel) stay valid.
        if (p != tr.localPosition()) tr.SetLocalPosition(p);
    }
    // A quaternion replaces the whole rotation, so it wins over Euler angles written in the same
    // frame.
    if (m & kQuaternionBit) {
        const Quat q = g.q;
        if (glm::normalize(q) != tr.localRotation()) tr.SetLocalRotation(q);
        // The remembered angles no longer describe the rotation.
        g.haveLast = false;
    } else if (m & 0x38) {
        Quat cur = tr.localRotation();
        // If only y is animated, x and z come from the last written angles. When something else
        // has turned the node since, cur differs and the angles are derived afresh.
        Vec3 e = (g.haveLast && cur == g.lastRotation) ? g.lastEuler : math::ToEuler(cur);
        for (int i = 0; i < 3; ++i)
            if (m & (1u << (i + 3))) e[i] = g.v[i + 3];
        const Quat q = EulerToQuat(e);
        if (glm::normalize(q) != cur) tr.SetLocalRotation(q);  // what the setter would store
        // Read back rather than copied from q, so the exact comparison in the next frame sees the
        // stored value.
        g.lastRotation = tr.localRotation();
        g.lastEuler = e;
        g.haveLast = true;
    }
    if (m & 0x1c0) {
        Vec3 s = tr.localScale();
        for (int i = 0; i < 3; ++i)
            if (m & (1u << (i + 6))) s[i] = g.v[i + 6];
        if (s != tr.localScale()) tr.SetLocalScale(s);
    }
}

// Values 2 at weight 0.25 and 6 at weight 0.75 sum to 5 over weight 1. A slot reached by a single
// clip at weight 0.25 is divided by 0.25 again, so it gets that clip's full value and no mix with
// what the property held before.
void AnimationPose::Apply() {
    bool anyTransform = false;
    for (size_t i = 0; i < slots_.size(); ++i) {
        const Sum& sum = sums_[i];
        if (sum.weight <= 0) continue;
        Slot& s = slots_[i];
        // One clip at full weight gives its value untouched, so end keys are written exactly.
        float v = sum.weight == 1.0f ? sum.acc : sum.acc / sum.weight;
        switch (s.kind) {
            case SlotKind::Transform: {
                Group& g = groups_[static_cast<size_t>(s.group)];
                g.v[s.component] = v;
                g.touched = static_cast<uint16_t>(g.touched | (1u << s.component));
                anyTransform = true;
                break;
            }
            case SlotKind::Rotation: {
                Group& g = groups_[static_cast<size_t>(s.group)];
                const RotationSum& r = rotations_[static_cast<size_t>(s.rotation)];
                const float len = glm::length(r.acc);
                // Opposing rotations can cancel to almost nothing, which has no direction to
                // normalize; the node then keeps its rotation. Written as a negation so NaN is
                // caught too.
                if (!(len > 1e-12f)) break;
                g.q = r.acc / len;
                g.touched = static_cast<uint16_t>(g.touched | kQuaternionBit);
                anyTransform = true;
                break;
            }
            case SlotKind::Active:
                if (Node* n = s.node.get()) {
                    // An even blend of on (1) and off (0) gives 0.5, which counts as off.
                    bool on = v > 0.5f;
                    if (n->activeSelf() != on) n->SetActive(on);
                }
                break;
            case SlotKind::Field:
                if (Script* sc = s.script.get()) s.field->setNumber(*sc, v);
                break;
            case SlotKind::Material:
                if (Node* n = s.node.get())
                    if (AnimationHooks::setMaterialFloat) AnimationHooks::setMaterialFloat(*n, s.material, v);
                break;
            case SlotKind::BlendShape:
                if (Node* n = s.node.get())
                    if (AnimationHooks::setBlendShapeWeight) AnimationHooks::setBlendShapeWeight(*n, s.component, v);
                break;
        }
    }
    if (anyTransform)
        for (Group& g : groups_)
            if (g.touched) ApplyGroup(g);
}

// Handles given out earlier become invalid, so callers must bind their clips again.
void AnimationPose::Clear() {
    slots_.clear();
    sums_.clear();
    groups_.clear();
    rotations_.clear();
    bound_.clear();
}

}  // namespace engine
