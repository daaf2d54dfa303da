#pragma once
// One live particle. Positions are in the system's simulation space: the node's local space
// (Local) or world space (World); for a canvas system, canvas units under the node.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};             // units per second
    float remainingLifetime = 0;  // seconds; the particle dies when it reaches 0
    float startLifetime = 0;      // seconds it was born with
    float size = 1;               // start size (units; pixels in a canvas)
    Color color;                  // start colour
    float rotation = 0;           // degrees about the view axis
    uint32_t randomSeed = 0;      // per-particle variety for the renderer

    // 0 at birth to 1 at death.
    float normalizedAge() const { return startLifetime > 0 ? 1.0f - remainingLifetime / startLifetime : 1.0f; }
};

}  // namespace engine
