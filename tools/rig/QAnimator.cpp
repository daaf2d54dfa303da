#include "tools/rig/QAnimator.h"

#include <algorithm>
#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "tools/rig/QBone.h"

ENGINE_REGISTER_SCRIPT(QAnimator)

void QAnimator::Describe(engine::TypeBuilder<QAnimator>& t) {
    t.Field("isInited", &QAnimator::isInited)
        .Field("useNames", &QAnimator::useNames)
        .Field("isIgnoreBonesWithAnimatorOnIt", &QAnimator::isIgnoreBonesWithAnimatorOnIt)
        .Field("ignoreAnimatorNameList", &QAnimator::ignoreAnimatorNameList)
        .Field("isUseWeight", &QAnimator::isUseWeight)
        .Field("isUseWeightDistanceBased", &QAnimator::isUseWeightDistanceBased)
        .Field("weight", &QAnimator::weight)
        .Field("weightCurve", &QAnimator::weightCurve)
        .Field("syncTypesOnInit", &QAnimator::syncTypesOnInit)
        .Field("invisibleRoot", &QAnimator::invisibleRoot)
        .Field("visibleRoot", &QAnimator::visibleRoot)
        .Field("invisibleBones", &QAnimator::invisibleBones)
        .Field("visibleBones", &QAnimator::visibleBones)
        .Field("controllableBones", &QAnimator::controllableBones);
    t.Command("Init", &QAnimator::Init);
}

std::string QAnimator::GetFullLocalName(const engine::Node* target, const engine::Node* root) {
    if (!target) return "";
    if (target == root) return "root";
    const std::string parent = GetFullLocalName(target->parent(), root);
    if (parent.empty()) return "";
    return fmt::format("{0}/{1}", parent, target->name());
}

void QAnimator::InitTransforms(engine::Node& tr, const engine::Node& root, std::vector<engine::Ref<engine::Node>>& list) {
    for (auto& child : tr.children()) {
        engine::Node& c = *child;
        if (isIgnoreBonesWithAnimatorOnIt) {
            const std::string path = GetFullLocalName(&c, &root);
            if (c.GetScript<engine::Animator>()) {
                ignoreAnimatorNameList.push_back(path);
                continue;
            }
            if (std::find(ignoreAnimatorNameList.begin(), ignoreAnimatorNameList.end(), path) != ignoreAnimatorNameList.end()) continue;
        }
        list.emplace_back(&c);
        InitTransforms(c, root, list);
    }
}

void QAnimator::Init() {
    isInited = false;
    if (!invisibleRoot) engine::Log::Error("invisibleRoot is null");
    if (!visibleRoot) engine::Log::Error("visibleRoot is null");
    if (isIgnoreBonesWithAnimatorOnIt) ignoreAnimatorNameList.clear();
    invisibleBones.clear();
    visibleBones.clear();
    if (engine::Node* r = invisibleRoot.get()) InitTransforms(*r, *r, invisibleBones);
    if (engine::Node* r = visibleRoot.get()) InitTransforms(*r, *r, visibleBones);

    if (useNames) {
        auto paths = [](const std::vector<engine::Ref<engine::Node>>& list, const engine::Node* root) {
            std::vector<std::string> out;
            for (auto& b : list) out.push_back(GetFullLocalName(b.get(), root));
            return out;
        };
        auto keepMatching = [](std::vector<engine::Ref<engine::Node>>& list, const engine::Node* root, const std::vector<std::string>& other) {
            std::vector<engine::Ref<engine::Node>> kept;
            for (auto& b : list)
                if (std::find(other.begin(), other.end(), GetFullLocalName(b.get(), root)) != other.end()) kept.push_back(b);
            list = std::move(kept);
        };
        keepMatching(invisibleBones, invisibleRoot.get(), paths(visibleBones, visibleRoot.get()));
        keepMatching(visibleBones, visibleRoot.get(), paths(invisibleBones, invisibleRoot.get()));
    }

    if (invisibleBones.size() != visibleBones.size()) {
        engine::Log::Error(fmt::format("Object count dont match, invisible count: {0}, visible count: {1}", invisibleBones.size(), visibleBones.size()));
        return;
    }

    controllableBones.clear();
    for (size_t i = 0; i < visibleBones.size(); ++i) {
        ControllableBone rec;
        rec.tr = visibleBones[i];
        rec.animationBone = invisibleBones[i];
        rec.isControlledByAnimation = true;
        rec.syncTypes = syncTypesOnInit;
        controllableBones.push_back(rec);
    }
    for (size_t i = 0; i < visibleBones.size(); ++i) {
        engine::Node* bone = visibleBones[i].get();
        QBone* marker = bone->GetScript<QBone>();
        if (!marker) marker = bone->AddScript<QBone>();
        marker->Link(this, static_cast<int>(i));
    }
    invisibleBones.clear();
    visibleBones.clear();
    isInited = true;
}

void QAnimator::OnStart() {
    for (size_t i = 0; i < controllableBones.size(); ++i) {
        ControllableBone& rec = controllableBones[i];
        engine::Node* bone = rec.tr.get();
        if (!bone) continue;
        if (QBone* marker = bone->GetScript<QBone>()) rec.syncTypes = marker->controllable().syncTypes;
        else bone->AddScript<QBone>();
        bone->GetScript<QBone>()->Link(this, static_cast<int>(i));
    }
}

void QAnimator::OnFixedUpdate() { Follow(); }

void QAnimator::Follow() {
    if (!isInited) return;
    // Distance weights are read before any bone of this step moves (a parent's move carries its children).
    const bool byDistance = isUseWeight && isUseWeightDistanceBased;
    if (byDistance) {
        weights_.resize(controllableBones.size());
        for (size_t i = 0; i < controllableBones.size(); ++i) {
            const ControllableBone& rec = controllableBones[i];
            const engine::Node *bone = rec.tr.get(), *partner = rec.animationBone.get();
            weights_[i] = bone && partner ? weightCurve.Evaluate(glm::distance(bone->transform.position(), partner->transform.position())) : 0;
        }
    }
    for (size_t i = 0; i < controllableBones.size(); ++i) {
        ControllableBone& rec = controllableBones[i];
        if (!rec.isControlledByAnimation) continue;
        engine::Node* bone = rec.tr.get();
        engine::Node* partner = rec.animationBone.get();
        if (!bone || !partner) continue;
        if (static_cast<int>(rec.syncTypes) == -1) rec.syncTypes = static_cast<SyncTypes>(kAllSyncTypes);
        engine::Transform& own = bone->transform;
        const engine::Transform& to = partner->transform;
        const bool pos = HasSync(rec.syncTypes, SyncTypes::Position), rot = HasSync(rec.syncTypes, SyncTypes::Rotation);
        engine::Vec3 wp(0);
        engine::Quat wr(1, 0, 0, 0);
        if (!isUseWeight) {
            if (pos) wp = to.position();
            if (rot) wr = to.rotation();
            if (HasSync(rec.syncTypes, SyncTypes::Scale)) own.SetLocalScale(to.localScale());
        } else {
            const float w = byDistance ? weights_[i] : weight;
            if (pos) wp = engine::math::Lerp(own.position(), to.position(), w);
            if (rot) wr = engine::math::Nlerp(own.rotation(), to.rotation(), w);
            if (HasSync(rec.syncTypes, SyncTypes::Scale)) own.SetLocalScale(engine::math::Lerp(own.localScale(), to.localScale(), w));
        }
        // World to local through the parent's affine inverse: the hot part of a 60-bone step.
        if (pos || rot) {
            if (engine::Node* parent = bone->parent()) {
                const engine::Mat4& pw = parent->transform.localToWorld();
                if (pos) own.SetLocalPosition(glm::inverse(glm::mat3(pw)) * (wp - engine::Vec3(pw[3])));
                if (rot) own.SetLocalRotation(glm::inverse(parent->transform.rotation()) * wr);
            } else {
                if (pos) own.SetLocalPosition(wp);
                if (rot) own.SetLocalRotation(wr);
            }
        }
        if (HasSync(rec.syncTypes, SyncTypes::ActiveState) && bone->activeInHierarchy() != partner->activeInHierarchy())
            bone->SetActive(partner->activeInHierarchy());
    }
}
