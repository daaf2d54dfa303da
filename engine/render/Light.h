#pragma once
// A directional light shining along its node's +Z. The renderer uses the first enabled one;
// with none, a soft light from above and in front. Ambient light is class-level.
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"

namespace engine {

class Light : public Script {
    ENGINE_SCRIPT(Light)
public:
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;

    Vec3 direction() const;  // the way the light travels, world space, unit length

    static Color ambient;  // default (0.4, 0.4, 0.45)
    static void Describe(TypeBuilder<Light>& t);
};

}  // namespace engine
