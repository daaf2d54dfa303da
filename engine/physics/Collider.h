#pragma once
// Base of the collider scripts. A collider takes part in ray casts while it is enabled on an
// active node; its shape follows the node's world transform, scale included. Its layer is the
// node's layer.
#include <cstring>

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "engine/core/Ray.h"
#include "engine/core/Script.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class PhysicsWorld;

class Collider : public Script {
    ENGINE_SCRIPT(Collider)
public:
    ~Collider() override;

    bool isTrigger = false;  // triggers are hit only while Physics::queriesHitTriggers is on
    Vec3 center{0};          // local offset of the shape

    int layer() const { return node().layer; }
    // World-space box around the shape.
    const Bounds& bounds() const {
        Sync();
        return worldBounds_;
    }
    // This collider alone; the hit's distance is within maxDistance.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    // Whether the cached world data is stale (node moved, shape field changed).
    bool NeedsSync() const {
        return node().transform.version() != syncedVersion_ || std::memcmp(&center, &centerSnapshot_, sizeof(Vec3)) != 0 ||
               (watchedBytes_ && std::memcmp(watched_, shapeSnapshot_, watchedBytes_) != 0);
    }
    // Refreshes cached world data; true when it changed.
    bool Sync() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Collider>& t);

    // Narrow phase against the cached world data. `hit.distance` is set with the rest.
    struct LocalHit {
        float distance;
        Vec3 point, normal;
        Vec2 uv{0};
        Vec3 barycentric{0};
        int triangle = -1;
    };
    virtual bool RaycastShape(const Ray& ray, float maxDistance, LocalHit& out) const = 0;

protected:
    Collider() = default;
    // Derived types name the run of fields that shape them, so a change from any writer
    // (content, animation, game code) is seen without a virtual call per query.
    void WatchShape(const void* first, size_t bytes);
    // Recomputes derived world data from the node's matrix; returns the world bounds.
    virtual Bounds ComputeWorld(const Mat4& localToWorld) const = 0;

    // Helpers for shapes solved in local space.
    mutable Mat4 worldToLocal_{1.0f};
    mutable bool degenerate_ = false;  // zero scale: the shape has no volume to hit

private:
    friend class PhysicsWorld;
    mutable Bounds worldBounds_;
    mutable uint64_t syncedVersion_ = 0;
    mutable Vec3 centerSnapshot_{0};
    const void* watched_ = nullptr;
    size_t watchedBytes_ = 0;
    mutable unsigned char shapeSnapshot_[32] = {};
    mutable bool everSynced_ = false;
    // Slot in the world's list; -1 when not registered.
    int worldSlot_ = -1;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace engine
