#pragma once
// Per-particle overrides for ParticleSystem::Emit; what is not set comes from the system.
#include <optional>

#include "engine/core/Math.h"

namespace engine {

struct EmitParams {
    std::optional<Vec3> position;  // simulation space; replaces the shape's position
    std::optional<Vec3> velocity;  // replaces the shape's direction times start speed
    std::optional<float> startSize;
    std::optional<Color> startColor;
    std::optional<float> startLifetime;
    std::optional<float> remainingLifetime;  // defaults to the start lifetime
    bool applyShapeToPosition = false;       // with `position`: add the shape's offset to it
};

}  // namespace engine
