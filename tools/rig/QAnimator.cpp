/*
 * Makes the bones of one hierarchy follow those of another on every fixed step, fully or blended
 * by a weight. Init walks both trees, pairs their bones by list position and stores the pairs as
 * records; OnStart then ties a QBone marker on each visible bone to its record. Follow picks one
 * of two paths: FollowInOrder handles record after record through the engine's transforms, and
 * FollowPlanned does the same work in batches by depth. Both must give the same poses, so a change
 * in one needs its match in the other. The plan is a cache that PlanIsCurrent checks before each
 * use.
 */
#include "tools/rig/QAnimator.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Lanes.h"
#include "tools/rig/QBone.h"

ENGINE_REGISTER_SCRIPT(QAnimator)

void QAnimator::Describe(engine::TypeBuilder<QAnimator>& t) {
    // For syncTypesOnInit the value -1 means all types; the follow step replaces it with
    // kAllSyncTypes in the record when it first meets it.
    t.Field("isInited", &QAnimator::isInited)
        .Field("useNames", &QAnimator::useNames)
        .Field("isIgnoreBonesWithAnimatorOnIt", &QAnimator::isIgnoreBonesWithAnimatorOnIt)
        .Field("ignoreAnimatorNameList", &QAnimator::ignoreAnimatorNameList)
        .Field("isUseWeight", &QAnimator::isUseWeight)
        .Field("isUseWeightDistanceBased", &QAnimator::isUseWeightDistanceBased)
        .Field("weight", &QAnimator::weight)
        .Field("weightCurve", &QAnimator::weightCurve)
        .Field("syncTypesOnInit", &QAnimator::syncTypesOnInit).Range(-1, 15)
        .Field("invisibleRoot", &QAnimator::invisibleRoot)
        .Field("visibleRoot", &QAnimator::visibleRoot)
        .Field("invisibleBones", &QAnimator::invisibleBones)
        .Field("visibleBones", &QAnimator::visibleBones)
        .Field("controllableBones", &QAnimator::controllableBones);
    t.Command("Init", &QAnimator::Init);
}

// Builds the path by climbing to the root, so a bone "spine" under "hips" gives "root/hips/spine".
// The root's own name is left out, which makes paths from two differently named roots comparable.
// A node outside the root climbs to a null parent, and the empty string is passed all the way
// back.
std::string QAnimator::GetFullLocalName(const engine::Node* target, const engine::Node* root) {
    if (!target) return "";
    if (target == root) return "root";
    const std::string parent = GetFullLocalName(target->parent(), root);
    if (parent.empty()) return "";
    return fmt::format("{0}/{1}", parent, target->name());
}

// Lists the tree depth first, a parent before its children and the root itself left out. Init
// pairs by index, so both trees need the same child order.
void QAnimator::InitTransforms(engine::Node& tr, const engine::Node& root, std::vector<engine::Ref<engine::Node>>& list) {
    for (auto& child : tr.children()) {
        engine::Node& c = *child;
        if (isIgnoreBonesWithAnimatorOnIt) {
            const std::string path = GetFullLocalName(&c, &root);
            if (c.GetScript<engine::Animator>()) {
                ignoreAnimatorNameList.push_back(path);
                // Skips the whole subtree, not just this node. The path is remembered, and as Init
                // scans the invisible tree first, the same path is then left out of the visible
                // tree too.
                continue;
            }
            if (std::find(ignoreAnimatorNameList.begin(), ignoreAnimatorNameList.end(), path) != ignoreAnimatorNameList.end()) continue;
        }
        list.emplace_back(&c);
        InitTransforms(c, root, list);
    }
}

void QAnimator::Init() {
    // Cleared first so that the early return below leaves Follow idle instead of working with old
    // records.
    isInited = false;
    // A missing root is logged but does not stop here: its list stays empty, and the count check
    // below ends Init if the other tree has bones.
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
        // Each list keeps only the paths found in the other. With hips, spine, tail against hips,
        // spine, hat, both end as hips, spine. The order within each list is kept, and pairing is
        // still by index, so siblings must stand in the same order in both trees.
        keepMatching(invisibleBones, invisibleRoot.get(), paths(visibleBones, visibleRoot.get()));
        keepMatching(visibleBones, visibleRoot.get(), paths(invisibleBones, invisibleRoot.get()));
    }

    // Only the counts are compared. On a mismatch the two lists keep their contents, while a
    // successful Init empties them.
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
    // Markers are linked once all records are in place. Each is given the index of its record, so
    // the records must keep their order afterwards.
    for (size_t i = 0; i < visibleBones.size(); ++i) {
        engine::Node* bone = visibleBones[i].get();
        QBone* marker = bone->GetScript<QBone>();
        // An existing marker is reused, so running Init again adds no second one.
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
        // The marker's sync types win over those stored in the record, and they are read before
        // Link ties the marker anew. A bone that is gone is skipped, but the index still counts
        // it.
        if (QBone* marker = bone->GetScript<QBone>()) rec.syncTypes = marker->controllable().syncTypes;
        else bone->AddScript<QBone>();
        bone->GetScript<QBone>()->Link(this, static_cast<int>(i));
    }
}

void QAnimator::OnFixedUpdate() { Follow(); }

void QAnimator::Follow() {
    if (!isInited) return;
    // The plan is checked on every step, since records and hierarchy can change between steps.
    // Sync types, control flags and weights are not part of it and are read afresh.
    if (!PlanIsCurrent()) MakePlan();
    if (planUsable_) FollowPlanned();
    else FollowInOrder();
}

// Compares the stored raw pointers with what the records hold now, before any of them is used. A
// replaced or emptied reference makes the plan outdated.
bool QAnimator::PlanIsCurrent() const {
    if (planHierarchy_ != engine::Node::hierarchyStamp() || planBones_.size() != controllableBones.size()) return false;
    for (size_t i = 0; i < controllableBones.size(); ++i)
        if (controllableBones[i].tr.get() != planBones_[i] || controllableBones[i].animationBone.get() != planPartners_[i]) return false;
    return true;
}

// Usable when moving the bones in depth order gives what the records' order gives: each bone
// paired once, a paired bone's paired ancestors directly above it and before it in the records,
// and no partner moved along with a visible bone.
void QAnimator::MakePlan() {
    // The key is stored even if the plan turns out unusable, so a refused set of bones is not
    // examined again until something changes.
    planHierarchy_ = engine::Node::hierarchyStamp();
    planBones_.clear();
    planPartners_.clear();
    for (const ControllableBone& rec : controllableBones) {
        planBones_.push_back(rec.tr.get());
        planPartners_.push_back(rec.animationBone.get());
    }
    slots_.clear();
    planUsable_ = false;
    const int n = static_cast<int>(controllableBones.size());
    std::unordered_map<const engine::Node*, int> recordOf;
    // A bone that appears in two records would be moved twice, and the second move would depend on
    // the first, so the plan is refused. Empty bones are passed over.
    for (int i = 0; i < n; ++i)
        if (planBones_[static_cast<size_t>(i)] && !recordOf.emplace(planBones_[static_cast<size_t>(i)], i).second) return;
    std::vector<int> parentRecord(static_cast<size_t>(n), -1), depth(static_cast<size_t>(n), 0), order;
    for (int i = 0; i < n; ++i) {
        const engine::Node* bone = planBones_[static_cast<size_t>(i)];
        if (!bone) continue;
        if (const engine::Node* parent = bone->parent()) {
            auto it = recordOf.find(parent);
            if (it != recordOf.end()) {
                // A child recorded before its parent would be moved first and then carried along
                // by the parent. With the records hand, arm, hand finds its parent at index 1 > 0
                // and the plan is refused.
                if (it->second > i) return;
                parentRecord[static_cast<size_t>(i)] = it->second;
                // The parent has a lower index, so its depth is already final here.
                depth[static_cast<size_t>(i)] = depth[static_cast<size_t>(it->second)] + 1;
            } else {
                // An unpaired parent is read from the engine when its level begins. If a paired
                // bone stood further up, that pose could change while the level is being moved.
                for (const engine::Node* a = parent->parent(); a; a = a->parent())
                    if (recordOf.count(a)) return;
            }
        }
        // Partner poses are all read before the first move, which equals reading them one by one
        // only if no visible bone carries a partner. The walk starts at the partner itself.
        for (const engine::Node* a = planPartners_[static_cast<size_t>(i)]; a; a = a->parent())
            if (recordOf.count(a)) return;
        order.push_back(i);
    }
    // Parents come before children, and bones of equal depth keep their record order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return depth[static_cast<size_t>(a)] < depth[static_cast<size_t>(b)]; });
    std::vector<int> slotOf(static_cast<size_t>(n), -1);
    for (int i : order) {
        Slot s;
        s.record = i;
        s.bone = planBones_[static_cast<size_t>(i)];
        s.partner = planPartners_[static_cast<size_t>(i)];
        s.parent = s.bone->parent();
        if (parentRecord[static_cast<size_t>(i)] >= 0) {
            // The sort has already placed the parent, so its slot number is known. hasChildren
            // marks the bones whose world pose others will need.
            s.parentSlot = slotOf[static_cast<size_t>(parentRecord[static_cast<size_t>(i)])];
            slots_[static_cast<size_t>(s.parentSlot)].hasChildren = true;
        }
        slotOf[static_cast<size_t>(i)] = static_cast<int>(slots_.size());
        slots_.push_back(s);
    }
    // Holds the first slot of each level and the total at the end. Depths 0, 1, 1, 2 give 0, 1, 3,
    // 4, so level 1 covers slots 1 and 2. With no slots only the 0 is stored and the level loops
    // do nothing.
    levels_.clear();
    for (size_t k = 0; k < slots_.size(); ++k)
        if (k == 0 || depth[static_cast<size_t>(slots_[k].record)] != depth[static_cast<size_t>(slots_[k - 1].record)]) levels_.push_back(k);
    levels_.push_back(slots_.size());
    const size_t count = slots_.size();
    worlds_.resize(count);
    worldRotations_.resize(count);
    parentWorlds_.resize(count);
    parentRotations_.resize(count);
    partnerPositions_.resize(count);
    partnerRotations_.resize(count);
    positions_.resize(count);
    rotations_.resize(count);
    scales_.resize(count);
    syncs_.resize(count);
    slotWeights_.resize(count);
    // NaN differs from every number, so the first distance of each slot is sure to be passed to
    // the curve.
    lastDistances_.assign(count, std::numeric_limits<float>::quiet_NaN());
    composedVersions_.resize(count);
    composedParents_.resize(count);
    composedParentRotations_.resize(count);
    current_.resize(count);
    worldsKept_ = false;
    planUsable_ = true;
}

// The values of FollowInOrder, step for step: the same operations on the same numbers, with the
// world poses of the paired bones composed here (Transform::Compose) instead of by the engine.
// A level (the bones of one depth) is independent work; each phase runs over a whole level so
// the processor overlaps the bones' long square-root and division chains.
void QAnimator::FollowPlanned() {
    constexpr int kPos = static_cast<int>(SyncTypes::Position), kRot = static_cast<int>(SyncTypes::Rotation), kScale = static_cast<int>(SyncTypes::Scale);
    const size_t count = slots_.size();
    // Gathers all input before anything moves, so the step can still be handed over to
    // FollowInOrder from inside this loop.
    for (size_t k = 0; k < count; ++k) {
        const Slot& s = slots_[k];
        ControllableBone& rec = controllableBones[static_cast<size_t>(s.record)];
        // Zero makes the later phases skip the bone. It keeps its slot all the same, because its
        // children may need its world pose.
        int sync = 0;
        if (rec.isControlledByAnimation && s.partner) {
            if (static_cast<int>(rec.syncTypes) == -1) rec.syncTypes = static_cast<SyncTypes>(kAllSyncTypes);
            sync = static_cast<int>(rec.syncTypes);
            // Turning a bone on or off runs scripts, which may do anything: that step goes bone by bone.
            if (HasSync(rec.syncTypes, SyncTypes::ActiveState) && s.bone->activeInHierarchy() != s.partner->activeInHierarchy()) {
                FollowInOrder();
                return;
            }
            // The position is read even if it is not synced, as the distance weight depends on it.
            partnerPositions_[k] = s.partner->transform.position();
            if (sync & kRot) partnerRotations_[k] = s.partner->transform.rotation();
            if (sync & kScale) scales_[k] = s.partner->transform.localScale();
        }
        syncs_[k] = sync;
    }
    auto parentPoses = [&](size_t b, size_t e) {
        for (size_t k = b; k < e; ++k) {
            const Slot& s = slots_[k];
            if (s.parentSlot >= 0) {
                // Points into worlds_, which must therefore not be resized during a step. A null
                // pointer means the bone has no parent, and then parentRotations_ holds nothing of
                // use.
                parentWorlds_[k] = &worlds_[static_cast<size_t>(s.parentSlot)];
                parentRotations_[k] = worldRotations_[static_cast<size_t>(s.parentSlot)];
            } else if (s.parent) {
                parentWorlds_[k] = &s.parent->transform.localToWorld();
                parentRotations_[k] = s.parent->transform.rotation();
            } else {
                parentWorlds_[k] = nullptr;
            }
        }
    };
    // A bone's world pose, kept with what it was composed from: the bone's pose version and, at
    // the top of a chain, the parent's world pose (a paired parent's own check covers the rest).
    auto composeLevel = [&](size_t b, size_t e, bool reuse) {
        for (size_t k = b; k < e; ++k) {
            const Slot& s = slots_[k];
            // Nobody reads the full world pose of a bone without paired children, so it is not
            // composed.
            if (!s.hasChildren) continue;
            const engine::Transform& own = s.bone->transform;
            const engine::Mat4* pw = parentWorlds_[k];
            if (reuse) {
                bool same = worldsKept_ && own.version() == composedVersions_[k];
                // Levels run from the top down, so the parent's flag was set earlier in this same
                // pass. A recomposed parent forces its children to be recomposed too.
                if (same && s.parentSlot >= 0) same = current_[static_cast<size_t>(s.parentSlot)] != 0;
                else if (same && pw)
                    same = std::memcmp(pw, &composedParents_[k], sizeof(engine::Mat4)) == 0 &&
                           std::memcmp(&parentRotations_[k], &composedParentRotations_[k], sizeof(engine::Quat)) == 0;
                current_[k] = same;
                if (same) continue;
            }
            if (pw) {
                engine::Transform::Compose(*pw, parentRotations_[k], own.localPosition(), own.localRotation(), own.localScale(), worlds_[k], worldRotations_[k]);
                if (s.parentSlot < 0) {
                    composedParents_[k] = *pw;
                    composedParentRotations_[k] = parentRotations_[k];
                }
            } else {
                engine::Transform::ComposeRoot(own.localPosition(), own.localRotation(), own.localScale(), worlds_[k], worldRotations_[k]);
            }
            // Remembering the version lets the next step notice when the bone's pose has been
            // changed since.
            composedVersions_[k] = own.version();
        }
    };
    const bool byDistance = isUseWeight && isUseWeightDistanceBased;
    // Distance weights from the poses before any bone of this step moves.
    if (byDistance) {
        // A changed curve can give a new weight at an unchanged distance, so all remembered
        // distances are discarded.
        if (!(weightCurve == curveSeen_)) {
            curveSeen_ = weightCurve;
            std::fill(lastDistances_.begin(), lastDistances_.end(), std::numeric_limits<float>::quiet_NaN());
        }
        for (size_t l = 0; l + 1 < levels_.size(); ++l) {
            const size_t b = levels_[l], e = levels_[l + 1];
            parentPoses(b, e);
            // What the last step left is nearly always still current: only this script moves these bones.
            composeLevel(b, e, true);
            for (size_t k = b; k < e; ++k) {
                if (!(syncs_[k] & (kPos | kRot | kScale))) continue;
                Slot& s = slots_[k];
                const engine::Transform& own = s.bone->transform;
                engine::Vec3 at;
                if (s.hasChildren) at = engine::Vec3(worlds_[k][3]);
                else if (const engine::Mat4* pw = parentWorlds_[k]) at = engine::Vec3(engine::Transform::ComposePosition(*pw, own.localPosition()));
                else at = own.localPosition();
                // A bone at rest keeps its distance: the curve's answer is the same.
                const float d = glm::distance(at, partnerPositions_[k]);
                if (d != lastDistances_[k]) {
                    lastDistances_[k] = d;
                    slotWeights_[k] = weightCurve.Evaluate(d, s.curveHint);
                }
            }
        }
    }
    for (size_t l = 0; l + 1 < levels_.size(); ++l) {
        const size_t b = levels_[l], e = levels_[l + 1];
        // Fetched again for each level, because the level above has just moved and its new world
        // poses are the ones to build on.
        parentPoses(b, e);
        // The new local pose.
        for (size_t k = b; k < e; ++k) {
            const int sync = syncs_[k];
            if (!(sync & (kPos | kRot | kScale))) continue;
            const engine::Transform& own = slots_[k].bone->transform;
            const engine::Mat4* pw = parentWorlds_[k];
            const engine::Quat& pr = parentRotations_[k];
            engine::Vec3 wp(0);
            engine::Quat wr(1, 0, 0, 0);
            // Without a weight the partner's pose is the target as it stands; with one, the target
            // lies between the bone's current pose and the partner's.
            if (!isUseWeight) {
                if (sync & kPos) wp = partnerPositions_[k];
                if (sync & kRot) wr = partnerRotations_[k];
            } else {
                const float w = byDistance ? slotWeights_[k] : weight;
                if (sync & kPos) {
                    // The start is taken under the parent's new pose. Say the parent moved to x =
                    // 2 and the child's local x is 1: it starts from 3, and with a partner at 5
                    // and a weight of 0.5 the target is 4.
                    const engine::Vec3 from = pw ? engine::Vec3(engine::Transform::ComposePosition(*pw, own.localPosition())) : own.localPosition();
                    wp = engine::math::Lerp(from, partnerPositions_[k], w);
                }
                if (sync & kRot) {
                    namespace lanes = engine::lanes;
                    const lanes::V4 lq = lanes::Load(own.localRotation());
                    const lanes::V4 from = pw ? lanes::Normalize(lanes::Mul(lanes::Load(pr), lq)) : lq;
                    wr = lanes::Store(lanes::Nlerp(from, lanes::Load(partnerRotations_[k]), w));
                }
                // scales_ came in as the partner's local scale and is overwritten with the blend.
                // Scale is local on both sides, so it needs no conversion.
                if (sync & kScale) scales_[k] = engine::math::Lerp(own.localScale(), scales_[k], w);
            }
            if (pw) {
                // Turns the world target into a local one by removing the parent's translation and
                // then its rotation and scale. For a parent at x = 2 without rotation or scale, a
                // target of 4 becomes 2.
                if (sync & kPos) wp = glm::inverse(glm::mat3(*pw)) * (wp - engine::Vec3((*pw)[3]));
                if (sync & kRot) wr = engine::lanes::Store(engine::lanes::Mul(engine::lanes::Inverse(engine::lanes::Load(pr)), engine::lanes::Load(wr)));
            }
            positions_[k] = wp;
            rotations_[k] = wr;
        }
        for (size_t k = b; k < e; ++k) {
            const int sync = syncs_[k];
            if (!(sync & (kPos | kRot | kScale))) continue;
            engine::Transform& own = slots_[k].bone->transform;
            // A full pose is stored in one call; otherwise only the synced parts are written and
            // the rest of the bone's pose is left alone.
            if ((sync & (kPos | kRot | kScale)) == (kPos | kRot | kScale)) {
                own.SetLocalPose(positions_[k], rotations_[k], scales_[k]);
            } else {
                if (sync & kScale) own.SetLocalScale(scales_[k]);
                if (sync & kPos) own.SetLocalPosition(positions_[k]);
                if (sync & kRot) own.SetLocalRotation(rotations_[k]);
            }
        }
        // Nothing is reused here, since the bones of this level have just been written. The next
        // level reads its parents from the result.
        composeLevel(b, e, false);
    }
    // From now on the world poses match the stored versions, so the next distance pass may reuse
    // them.
    worldsKept_ = true;
}

void QAnimator::FollowInOrder() {
    if (!isInited) return;
    // Distance weights are read before any bone of this step moves (a parent's move carries its children).
    const bool byDistance = isUseWeight && isUseWeightDistanceBased;
    if (byDistance) {
        // Indexed by record, including those that are skipped below. An incomplete pair gets 0,
        // which is not used.
        weights_.resize(controllableBones.size());
        for (size_t i = 0; i < controllableBones.size(); ++i) {
            const ControllableBone& rec = controllableBones[i];
            const engine::Node *bone = rec.tr.get(), *partner = rec.animationBone.get();
            weights_[i] = bone && partner ? weightCurve.Evaluate(glm::distance(bone->transform.position(), partner->transform.position())) : 0;
        }
    }
    // Record order matters: a bone's world pose is read after earlier records have moved, so a
    // parent that has already moved carries its child along before the child is blended.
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
            // Blending happens in world space, so the result has to go through the parent below
            // before it can be stored as a local position.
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
                // With no parent, world and local pose are the same.
                if (pos) own.SetLocalPosition(wp);
                if (rot) own.SetLocalRotation(wr);
            }
        }
        // Comes after the pose is written, so a bone that is switched on already stands in its
        // place.
        if (HasSync(rec.syncTypes, SyncTypes::ActiveState) && bone->activeInHierarchy() != partner->activeInHierarchy())
            bone->SetActive(partner->activeInHierarchy());
    }
}
