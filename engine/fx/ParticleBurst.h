#pragma once
// A burst of particles at a time in each cycle of a particle system, repeated `cycleCount`
// times `repeatInterval` seconds apart.
#include "engine/content/FieldTraits.h"

namespace engine {

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 30;
    int cycleCount = 1;
    float repeatInterval = 0.01f;  // seconds between repeats

    static void DescribeStruct(StructBuilder<ParticleBurst>& b) {
        b.Field("time", &ParticleBurst::time)
            .Field("count", &ParticleBurst::count)
            .Field("cycleCount", &ParticleBurst::cycleCount)
            .Field("repeatInterval", &ParticleBurst::repeatInterval);
    }
};

}  // namespace engine
