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

    void OnStart() override;
    void OnFixedUpdate() override;

    static void Describe(engine::TypeBuilder<QAnimator>& t);

private:
    std::vector<float> weights_;  // per record, this step's distance weights
};
