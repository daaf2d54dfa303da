/*
 * Registers colliders with the physics world while they are enabled and keeps their world-space
 * data cached. Raycast calls Sync first, which refreshes the cache only when the node's transform
 * version or the watched shape bytes differ from the last snapshot. The derived class supplies the
 * geometry through ComputeWorld and RaycastShape.
 */
#include "engine/physics/Collider.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(Collider)

void Collider::Describe(TypeBuilder<Collider>& t) { t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center); }

Collider::~Collider() {
    // Normally OnDisable has already left the world; this covers a collider torn down without it.
    if (world_) world_->Remove(*this);
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

void Collider::WatchShape(const void* first, size_t bytes) {
    watched_ = first;
    // Rounds up to whole words and caps at the four the snapshot has room for after center; the
    // capsule's 12 bytes make 3.
    watchedWords_ = std::min((bytes + 3) / 4, kShapeWords - 3);
}

void Collider::MarkShapeChanged() {
    if (world_) world_->shapesChanged_ = true;
}

bool Collider::Sync() const {
    if (!NeedsSync()) return false;
    const Transform& tr = node().transform;
    const Mat4& m = tr.localToWorld();
    syncedVersion_ = tr.version();
    std::memcpy(shapeSnapshot_, &center, sizeof(Vec3));
    if (watchedWords_) std::memcpy(shapeSnapshot_ + 3, watched_, watchedWords_ * 4);
    float det = glm::determinant(glm::mat3(m));
    // Negated so that a NaN determinant also counts as degenerate. A uniform scale of 0.0001 gives
    // about 1e-12 and still passes.
    degenerate_ = !(std::fabs(det) > 1e-18f);
    if (degenerate_) {
        worldToLocal_ = Mat4(1.0f);
        worldBounds_ = Bounds{};
        return true;
    }
    worldToLocal_ = glm::inverse(m);
    worldBounds_ = ComputeWorld(m);
    return true;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    Sync();
    if (degenerate_) return false;
    LocalHit h;
    // The distance is checked again here, so a shape that overlooks maxDistance cannot report a
    // farther hit; hit is written only on success.
    if (!RaycastShape(ray, maxDistance, h) || h.distance > maxDistance) return false;
    hit = MakeHit(h);
    return true;
}

RaycastHit Collider::MakeHit(const LocalHit& h) const {
    RaycastHit hit;
    hit.collider = Ref<Collider>(const_cast<Collider*>(this));
    hit.point = h.point;
    hit.normal = h.normal;
    hit.distance = h.distance;
    hit.textureCoord = h.uv;
    hit.barycentricCoordinate = h.barycentric;
    hit.triangleIndex = h.triangle;
    return hit;
}

Node* RaycastHit::node() const { return collider ? &collider->node() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->node().transform : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->node().GetScriptInParent<Rigidbody>() : nullptr; }

}  // namespace engine
