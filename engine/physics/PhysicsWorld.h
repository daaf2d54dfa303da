#pragma once
// The physics system of an engine: the colliders taking part in ray casts (with a BVH over
// their world boxes as the broad phase) and the rigid bodies it moves in each fixed step.
// Cached world boxes refresh lazily at the next query when a collider's node moved or its
// shape changed; the tree is refitted then, and rebuilt when colliders come or go.
#include <optional>
#include <vector>

#include "engine/core/Ray.h"
#include "engine/core/System.h"
#include "engine/physics/Bvh.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class Engine;
class Rigidbody;

class PhysicsWorld : public System {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    // The current engine's world; null without an engine.
    static PhysicsWorld* Current() { return current_; }

    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& b);
    void Remove(Rigidbody& b);

    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers);
    // One hit per collider, nearest first.
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers);

    size_t colliderCount() const { return colliders_.size(); }
    size_t rigidbodyCount() const { return bodies_.size(); }
    // Narrow-phase shape tests made by the last query (shows the broad phase at work).
    int lastShapeTests() const { return lastShapeTests_; }

    void RunPhase(Phase p) override;

private:
    friend class Collider;
    void SyncTree();
    template <typename Visit>
    void Query(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers, bool shrink, Visit&& visit);

    static PhysicsWorld* current_;
    Engine& engine_;
    std::vector<Collider*> colliders_;
    std::vector<Bounds> boxes_;
    Bvh tree_;
    bool rebuild_ = true;
    int refitsSinceBuild_ = 0;
    uint64_t syncedPoseStamp_ = 0;
    bool shapesChanged_ = true;  // a setter ran, or a step of the frame began (direct field writes)
    int lastShapeTests_ = 0;
    std::vector<Rigidbody*> bodies_;
};

}  // namespace engine
