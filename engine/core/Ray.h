#pragma once
// A half line in world space; shared by cameras (screen point to ray) and physics (ray casts).
#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};  // unit length
    Ray() = default;
    // The direction is normalised here, so distances along the ray are world units.
    Ray(Vec3 o, Vec3 d) : origin(o), direction(math::Normalized(d)) {}
    Vec3 GetPoint(float d) const { return origin + direction * d; }
};

}  // namespace engine
