/*
 * Forwards static ray casts to the current engine's physics world, looked up anew on each call,
 * and adds the trigger setting to them. With no world a cast finds nothing. The two settings are
 * plain statics, which PhysicsWorld's reset hook puts back to the values given here.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

Vec3 Physics::gravity{0, -9.81f, 0};
bool Physics::queriesHitTriggers = true;

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, int layerMask) {
    PhysicsWorld* w = PhysicsWorld::Current();
    if (!w) return std::nullopt;
    return w->Raycast(ray, maxDistance, layerMask, queriesHitTriggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    auto h = Raycast(ray, maxDistance, layerMask);
    if (!h) return false;
    hit = std::move(*h);
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    PhysicsWorld* w = PhysicsWorld::Current();
    if (!w) return {};
    return w->RaycastAll(ray, maxDistance, layerMask, queriesHitTriggers);
}

}  // namespace engine
