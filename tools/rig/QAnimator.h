#pragma once
// Keeps a visible skeleton on an invisible, animated copy of it. The authoring command Init
// pairs the bones of the two skeletons by their paths below the two roots and stores the
// pairing with the scene; in play each physics step moves every paired visible bone onto its
// partner (fully, by a fixed weight, or by a weight read from a curve over their distance)
// and mirrors its active state.
//
//   tapstory --edit scenes/rig.json --run 'Rig/Visible:QAnimator.Init' --save
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"
#include "tools/rig/ControllableBone.h"

class QAnimator : public engine::Script {
    ENGINE_SCRIPT(QAnimator)
public:
    bool isInited = false;
    bool useNames = true;                       // drop bones without a partner of the same path
    bool isIgnoreBonesWithAnimatorOnIt = true;  // skip a bone with its own Animator, and what is below it
    std::vector<std::string> ignoreAnimatorNameList;
    bool isUseWeight = false;
    bool isUseWeightDistanceBased = false;
    float weight = 1;
    engine::AnimationCurve weightCurve;  // weight by distance between a bone and its partner
    SyncTypes syncTypesOnInit = static_cast<SyncTypes>(kAllSyncTypes);
    engine::Ref<engine::Node> invisibleRoot;
    engine::Ref<engine::Node> visibleRoot;
    std::vector<engine::Ref<engine::Node>> invisibleBones;
    std::vector<engine::Ref<engine::Node>> visibleBones;
    std::vector<ControllableBone> controllableBones;

    bool IsWeightShow() const { return isUseWeight && !isUseWeightDistanceBased; }
    bool IsAnimationCurveShow() const { return isUseWeight && isUseWeightDistanceBased; }

    void Init();
    // "root" for the root itself, else the parent's path + "/" + the name; "" off the root's tree.
    static std::string GetFullLocalName(const engine::Node* target, const engine::Node* root);
    void InitTransforms(engine::Node& tr, const engine::Node& root, std::vector<engine::Ref<engine::Node>>& list);
    // One follow step (what each physics step runs).
    void Follow();
    // The same step done the plain way, bone by bone in the records' order, asking the engine
    // for every world pose. Follow takes it whenever its own plan cannot give the same result.
    void FollowInOrder();

    void OnStart() override;
    void OnFixedUpdate() override;

    static void Describe(engine::TypeBuilder<QAnimator>& t);

private:
    // Follow's plan: the paired bones ordered by depth, so the chains interleave and no bone
    // waits on the one before it, each with its parent's place in the plan; the world poses of
    // a step are composed here once per bone instead of asked of the engine bone by bone.
    struct Slot {
        int record = 0;
        int parentSlot = -1;  // the slot of the bone's paired parent, -1 when it is not paired
        engine::Node* bone = nullptr;
        engine::Node* partner = nullptr;
        engine::Node* parent = nullptr;
        bool hasChildren = false;
        int curveHint = 0;
    };
    bool PlanIsCurrent() const;
    void MakePlan();
    void FollowPlanned();

    std::vector<float> weights_;  // per record, this step's distance weights (in order)
    std::vector<float> slotWeights_;  // the same per slot (planned)
    std::vector<float> lastDistances_;  // per slot, the distance slotWeights_ was read at (NaN: none)
    engine::AnimationCurve curveSeen_;  // the curve they were read from
    std::vector<Slot> slots_;
    std::vector<engine::Node*> planBones_, planPartners_;  // per record, what the plan was made for
    uint64_t planHierarchy_ = 0;
    bool planUsable_ = false;
    std::vector<size_t> levels_;  // where each depth's slots begin, and the end
    // Per slot, this step's numbers.
    std::vector<engine::Mat4> worlds_;
    std::vector<engine::Quat> worldRotations_;
    std::vector<const engine::Mat4*> parentWorlds_;
    std::vector<engine::Quat> parentRotations_;
    std::vector<engine::Vec3> partnerPositions_;
    std::vector<engine::Quat> partnerRotations_;
    std::vector<engine::Vec3> positions_;
    std::vector<engine::Quat> rotations_;
    std::vector<engine::Vec3> scales_;  // the partner's, then the new one
    std::vector<int> syncs_;            // what each bone copies this step, 0 for nothing
    // What each world pose in worlds_ was composed from (see FollowPlanned).
    std::vector<uint64_t> composedVersions_;
    std::vector<engine::Mat4> composedParents_;
    std::vector<engine::Quat> composedParentRotations_;
    std::vector<char> current_;
    bool worldsKept_ = false;
};
