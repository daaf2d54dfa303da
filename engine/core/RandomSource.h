#pragma once
// A seedable stream of random numbers with its own state (xoshiro128**), for code that must
// not disturb the engine-wide stream: shuffles, per-system particle draws.
// Range conventions: floats include both ends, ints exclude the top end.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class RandomSource {
public:
    // Seeded from the engine-wide stream, so a run with a fixed engine seed repeats itself.
    RandomSource();
    explicit RandomSource(uint64_t seed) { SetSeed(seed); }

    void SetSeed(uint64_t seed);

    uint32_t NextUInt();
    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform in [0, 1), for draws that must never reach 1.
    double NextDouble();
    // [a, b], both ends included (a > b is allowed and mirrors the range).
    float Range(float a, float b) { return a + (b - a) * value(); }
    // [a, b), the top end excluded; b <= a gives a.
    int Range(int a, int b);
    // [0, maxExclusive); maxExclusive <= 0 gives 0.
    int Next(int maxExclusive) { return Range(0, maxExclusive); }

    Vec2 insideUnitCircle();
    Vec3 insideUnitSphere();
    Vec3 onUnitSphere();
    Quat rotationUniform();

    // Fisher-Yates, every order equally likely.
    template <typename T>
    void Shuffle(std::vector<T>& v) {
        for (size_t i = v.size(); i > 1; --i) {
            size_t j = static_cast<size_t>(Range(0, static_cast<int>(i)));
            std::swap(v[i - 1], v[j]);
        }
    }

private:
    uint32_t s_[4] = {1, 2, 3, 4};
};

}  // namespace engine
