/*
 * Keeps the registered colliders and bodies, answers ray casts and steps the bodies. A cast first
 * brings the cached boxes and the tree up to date in SyncTree, then Query walks the tree and
 * filters by box, layer and trigger before the exact shape test. Colliders and boxes share one
 * index, stored in each collider as worldSlot_, so both lists must change together. Casts rely on
 * each collider having been synced, which Add and SyncTree see to.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

PhysicsWorld* PhysicsWorld::current_ = nullptr;
ENGINE_SYSTEM(PhysicsWorld, 0);
ENGINE_ON_RESET({
    Physics::gravity = Vec3(0, -9.81f, 0);
    Physics::queriesHitTriggers = true;
});

namespace {
// Refitting loosens the tree as things move; past this many refits a rebuild pays for itself.
constexpr int kRefitsPerRebuild = 32;
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) { current_ = this; }

PhysicsWorld::~PhysicsWorld() {
    // Members may outlive the world: a body's destructor and OnDisable call Remove only while
    // world_ is set, so it has to be cleared here.
    for (Collider* c : colliders_) c->world_ = nullptr, c->worldSlot_ = -1;
    for (Rigidbody* b : bodies_) b->world_ = nullptr, b->worldSlot_ = -1;
    // A world created later may have taken over current_ by now, and it must stay current.
    if (current_ == this) current_ = nullptr;
}

void PhysicsWorld::Add(Collider& c) {
    if (c.world_) return;
    c.world_ = this;
    c.worldSlot_ = static_cast<int>(colliders_.size());
    colliders_.push_back(&c);
    // Sync comes before the box is copied, so that boxes_ starts with the collider's present
    // bounds.
    c.Sync();
    boxes_.push_back(c.worldBounds_);
    rebuild_ = true;
}

void PhysicsWorld::Remove(Collider& c) {
    if (c.world_ != this) return;
    size_t slot = static_cast<size_t>(c.worldSlot_);
    // The last entry fills the gap: removing B from [A, B, C] gives [A, C] with C in slot 1. When
    // c is itself the last one, its slot is rewritten here first, so the reset to -1 has to come
    // afterwards.
    Collider* last = colliders_.back();
    colliders_[slot] = last;
    boxes_[slot] = boxes_.back();
    last->worldSlot_ = static_cast<int>(slot);
    colliders_.pop_back();
    boxes_.pop_back();
    c.world_ = nullptr;
    c.worldSlot_ = -1;
    rebuild_ = true;
}

void PhysicsWorld::Add(Rigidbody& b) {
    if (b.world_) return;
    b.world_ = this;
    b.worldSlot_ = static_cast<int>(bodies_.size());
    bodies_.push_back(&b);
}

void PhysicsWorld::Remove(Rigidbody& b) {
    if (b.world_ != this) return;
    size_t slot = static_cast<size_t>(b.worldSlot_);
    Rigidbody* last = bodies_.back();
    bodies_[slot] = last;
    last->worldSlot_ = static_cast<int>(slot);
    bodies_.pop_back();
    b.world_ = nullptr;
    b.worldSlot_ = -1;
}

void PhysicsWorld::RunPhase(Phase p) {
    // Set in every phase, before the early return, because public shape fields can be written
    // without calling a setter.
    shapesChanged_ = true;
    if (p != Phase::FixedStep) return;
    float dt = engine_.time().fixedDeltaTime;
    // Bodies only move transforms, which calls no scripts, so the list cannot change under us.
    for (Rigidbody* b : bodies_)
        if (b->isActiveAndEnabled()) b->Integrate(dt, Physics::gravity);
}

void PhysicsWorld::SyncTree() {
    bool moved = false;
    // Nothing is scanned while no transform changed and no shape may have: repeated queries
    // in a still scene cost only the tree walk.
    const uint64_t stamp = Transform::poseStamp();
    const bool posesMoved = stamp != syncedPoseStamp_;
    const bool shapes = shapesChanged_ || rebuild_;  // a new collider's fields may be set after it was added
    syncedPoseStamp_ = stamp;
    shapesChanged_ = false;
    if (!posesMoved && !shapes && !rebuild_) return;
    for (size_t i = 0; i < colliders_.size(); ++i) {
        const Collider* c = colliders_[i];
        // The global stamp only says that some transform changed; the collider's own check decides
        // whether its box needs new bounds.
        if ((posesMoved && c->PoseChanged()) || (shapes && c->ShapeChanged())) {
            c->Sync();
            boxes_[i] = c->worldBounds_;
            moved = true;
        }
    }
    // After Add or Remove the item count or order differs, so the tree is rebuilt even if no box
    // moved. Otherwise 32 refits are allowed, and the 33rd sync that finds movement rebuilds.
    if (rebuild_ || (moved && refitsSinceBuild_ >= kRefitsPerRebuild)) {
        tree_.Build(boxes_, 2);
        rebuild_ = false;
        refitsSinceBuild_ = 0;
    } else if (moved) {
        tree_.Refit(boxes_);
        ++refitsSinceBuild_;
    }
}

template <typename Visit>
void PhysicsWorld::Query(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers, bool shrink, Visit&& visit) {
    lastShapeTests_ = 0;
    // Written as a negation so that NaN is turned away as well as negative distances; zero and
    // infinity pass. The test count is already 0 by then.
    if (!(maxDistance >= 0)) return;
    SyncTree();
    Bvh::RayQuery q{ray.origin, Bvh::MakeInvDir(ray.direction)};
    const unsigned mask = static_cast<unsigned>(layerMask);
    tree_.Raycast(q, maxDistance, [&](uint32_t slot, float& limit) {
        // The tree visits its own item order; items() maps that position to the index used by
        // colliders_ and boxes_.
        uint32_t index = tree_.items()[slot];
        float enter;
        // Leaves hold a few colliders: test each one's own box before its shape.
        if (!Bvh::HitBox(q, boxes_[index].min, boxes_[index].max, limit, enter)) return;
        const Collider* c = colliders_[index];
        int layer = c->node().layer;
        if (layer < 0 || layer >= LayerMask::kLayerCount || !((mask >> layer) & 1u)) return;
        if (c->isTrigger && !hitTriggers) return;
        if (c->degenerate_) return;
        ++lastShapeTests_;
        Collider::LocalHit h;
        // A hit exactly at the limit is kept, so that Raycast can settle ties by slot.
        if (!c->RaycastShape(ray, limit, h) || h.distance > limit) return;
        visit(c, h);
        // The nearest-hit search pulls the limit in to prune the rest of the walk. RaycastAll must
        // not, or farther colliders would be lost.
        if (shrink) limit = h.distance;
    });
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers) {
    const Collider* best = nullptr;
    Collider::LocalHit bestHit{};
    Query(ray, maxDistance, layerMask, hitTriggers, true, [&](const Collider* c, const Collider::LocalHit& h) {
        // Equal distances: the earlier-registered collider wins, so the answer does not depend on tree order.
        if (!best || h.distance < bestHit.distance || (h.distance == bestHit.distance && c->worldSlot_ < best->worldSlot_)) {
            best = c;
            bestHit = h;
        }
    });
    if (!best) return std::nullopt;
    // The full hit record is built once, for the winner only.
    return best->MakeHit(bestHit);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers) {
    std::vector<RaycastHit> hits;
    Query(ray, maxDistance, layerMask, hitTriggers, false,
          [&](const Collider* c, const Collider::LocalHit& h) { hits.push_back(c->MakeHit(h)); });
    // Hits arrive in tree order, not by distance; equal distances keep the order in which the tree
    // gave them.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

}  // namespace engine
