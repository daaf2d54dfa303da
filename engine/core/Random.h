#pragma once
// The engine-wide random stream. It is seeded from EngineSettings::seed when an engine is
// created, so a run (or a test) with a fixed seed repeats itself.
// Range conventions: Range(float a, float b) includes both ends; Range(int a, int b) excludes
// b (for both ends included, ask Range(min, max + 1)).
#include <cstdint>

#include "engine/core/RandomSource.h"

namespace engine {

class Random {
public:
    static void InitState(uint64_t seed) { source().SetSeed(seed); }
    static float Range(float a, float b) { return source().Range(a, b); }
    static int Range(int a, int b) { return source().Range(a, b); }
    static float value() { return source().value(); }
    static Vec2 insideUnitCircle() { return source().insideUnitCircle(); }
    static Vec3 insideUnitSphere() { return source().insideUnitSphere(); }
    static Vec3 onUnitSphere() { return source().onUnitSphere(); }
    static Quat rotationUniform() { return source().rotationUniform(); }

    // The stream itself, for code that takes a RandomSource.
    static RandomSource& source();
};

}  // namespace engine
