#pragma once
// Ray casts against every collider enabled on an active node, and the world's settings.
//   auto hit = Physics::Raycast(camera->ScreenPointToRay(Input::mousePosition()));
//   if (hit) hit->collider->node() ...
// A ray that starts inside a box, sphere or capsule does not hit it; mesh colliders are hit
// from either side.
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Ray.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr int kAllLayers = LayerMask::kEverything;

    // The nearest hit within maxDistance on a layer in layerMask; none without an engine.
    static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = kAllLayers);
    static std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity, int layerMask = kAllLayers) {
        return Raycast(Ray(origin, direction), maxDistance, layerMask);
    }
    // The same, in the out-parameter form: false and `hit` untouched when nothing is hit.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity, int layerMask = kAllLayers);
    // Every collider hit (one hit each, its nearest), nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity, int layerMask = kAllLayers);

    // Acceleration on rigid bodies that use gravity, world units per second squared.
    static Vec3 gravity;
    // Whether ray casts hit trigger colliders.
    static bool queriesHitTriggers;
};

}  // namespace engine
