#pragma once
// Base of the collider scripts. A collider takes part in ray casts while it is enabled on an
// active node; its shape follows the node's world transform, scale included. Its layer is the
// node's layer.
#include <cstring>

#include "engine/core/TypeInfo.h"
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

    int layer() const { return node().layer; }
    // World-space box around the shape.
    const Bounds& bounds() const {
        Sync();
        return worldBounds_;
    }
    // This collider alone; the hit's distance is within maxDistance.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    // Whether the cached world data is stale (node moved, shape field changed).
    // Run-time shape changes: the setters are seen by the very next query; a direct write to a
    // shape field (content, animation, game code) is seen from the next step of the frame on,
    // since comparing every collider's fields on every query would cost more than the query.
    void SetCenter(Vec3 c) {
        center = c;
        MarkShapeChanged();
    }

    bool NeedsSync() const { return PoseChanged() || ShapeChanged(); }
    bool PoseChanged() const { return node().transform.version() != syncedVersion_; }
    bool ShapeChanged() const {
        // Word by word and inline: this runs for every collider on every query.
        uint32_t now[kShapeWords] = {};
        std::memcpy(now, &center, sizeof(Vec3));
        const auto* w = static_cast<const uint32_t*>(watched_);
        for (size_t k = 0; k < watchedWords_; ++k) std::memcpy(&now[3 + k], w + k, 4);
        uint32_t diff = 0;
        for (size_t k = 0; k < kShapeWords; ++k) diff |= now[k] ^ shapeSnapshot_[k];
        return diff != 0;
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
    // The public hit for a narrow-phase result on this collider.
    RaycastHit MakeHit(const LocalHit& h) const;

protected:
    Collider() = default;
    // Derived types name the run of fields that shape them, so a change from any writer
    // (content, animation, game code) is seen without a virtual call per query.
    void WatchShape(const void* first, size_t bytes);
    void MarkShapeChanged();
    // Recomputes derived world data from the node's matrix; returns the world bounds.
    virtual Bounds ComputeWorld(const Mat4& localToWorld) const = 0;

    // Helpers for shapes solved in local space.
    mutable Mat4 worldToLocal_{1.0f};
    mutable bool degenerate_ = false;  // zero scale: the shape has no volume to hit

private:
    friend class PhysicsWorld;
    mutable Bounds worldBounds_;
    mutable uint64_t syncedVersion_ = 0;
    // Slot in the world's list; -1 when not registered.
    int worldSlot_ = -1;
    PhysicsWorld* world_ = nullptr;
    static constexpr size_t kShapeWords = 3 + 4;  // center, then up to 16 watched bytes
    const void* watched_ = nullptr;
    size_t watchedWords_ = 0;
    mutable uint32_t shapeSnapshot_[kShapeWords] = {};

public:
    // Declared last, with the snapshot just above and the derived shape fields just below, so
    // the per-query change check touches as few cache lines as possible.
    bool isTrigger = false;  // triggers are hit only while Physics::queriesHitTriggers is on
    Vec3 center{0};          // local offset of the shape
};

}  // namespace engine
