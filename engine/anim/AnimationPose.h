#pragma once
// The properties one animator or clip player writes, resolved against its node once, and the
// blend buffer each frame's samples add into. Curves of different clips that animate the same
// property share one slot, so a cross-fade blends them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;
class Script;
struct FieldDesc;

class AnimationPose {
public:
    // Resolves a clip's curves and events under `root` (once per clip) and returns the handle
    // for Add. Curves whose path, script or field is missing are logged as content errors
    // ("file: /curves/2/path: no node 'Hand/Finger' under 'Cut'") and skipped.
    int Bind(const AnimationClip& clip, Node& root);
    int Find(const AnimationClip& clip) const;

    void Begin();
    // Adds the clip's values at `localTime` (seconds inside the clip) with `weight`.
    void Add(int bound, double localTime, float weight);
    // Writes every property some clip added to since Begin: the weighted mean of its values.
    void Apply();

    void Clear();
    size_t slotCount() const { return slots_.size(); }

private:
    enum class SlotKind : uint8_t { Transform, Active, Field, Material, Rotation, BlendShape };
    struct Slot {
        SlotKind kind = SlotKind::Transform;
        int group = -1;  // transform and rotation slots
        int rotation = -1;  // rotation slots: index into rotations_
        int component = 0;
        Ref<Node> node;
        Ref<Script> script;                // field slots
        const FieldDesc* field = nullptr;  // lives in the type registry for the program's life
        std::string material;
    };
    // Kept apart from the slots so the per-frame passes run over a small dense array.
    struct Sum {
        float acc = 0;
        float weight = 0;
    };
    // A quaternion slot's blend: the weighted sum of unit quaternions kept on one hemisphere.
    struct RotationSum {
        Quat acc{0, 0, 0, 0};
        float weight = 0;
    };
    static constexpr uint16_t kQuaternionBit = 1u << 9;
    struct Group {
        Ref<Node> node;
        float v[9] = {};
        Quat q{1, 0, 0, 0};  // the blended quaternion, when kQuaternionBit is touched
        uint16_t touched = 0;
        // The rotation last written and the angles it came from, so unanimated angles stay as
        // they were instead of going through a quaternion round trip every frame.
        Quat lastRotation{1, 0, 0, 0};
        Vec3 lastEuler{0};
        bool haveLast = false;
    };
    struct Bound {
        // Assets live as long as the asset database, which outlives every scene, so the hot
        // path reads the clip directly.
        const AnimationClip* clip = nullptr;
        std::vector<int> slotOfCurve;  // -1: not bound
        std::vector<int> hint;         // last key segment per curve
    };
    int SlotFor(SlotKind kind, Node& target, int component, Script* script, const FieldDesc* field, const std::string& material);
    void ApplyGroup(Group& g);

    std::vector<Slot> slots_;
    std::vector<Sum> sums_;  // one per slot
    std::vector<RotationSum> rotations_;  // one per rotation slot
    std::vector<Group> groups_;
    std::vector<Bound> bound_;
};

}  // namespace engine
