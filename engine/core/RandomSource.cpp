/*
 * Expands one 64-bit seed into four state words and derives every kind of draw from the 32-bit
 * outputs of NextUInt. Equal seeds and equal call sequences give equal results, so adding,
 * dropping or reordering a draw shifts everything drawn later from that stream.
 */
#include "engine/core/RandomSource.h"

#include "engine/core/Random.h"

namespace engine {
namespace {
// Advances x through the reference, which is why two successive calls in SetSeed yield different
// words.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// k must stay within 1 to 31, because a shift by 32 is undefined; the callers use 7 and 11.
inline uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

RandomSource::RandomSource() { SetSeed((static_cast<uint64_t>(Random::source().NextUInt()) << 32) | Random::source().NextUInt()); }

void RandomSource::SetSeed(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix(x), b = SplitMix(x);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the all-zero state never leaves zero
}

uint32_t RandomSource::NextUInt() {
    uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

float RandomSource::value() {
    // 24 bits over 2^24 - 1 steps: exactly representable, and 0 and 1 are both reachable.
    return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777215.0f);
}

// The largest draw, 4294967295, divided by 2^32 still lies below 1 in a double; narrowing the
// result to float can round it up to 1.
double RandomSource::NextDouble() { return static_cast<double>(NextUInt()) * (1.0 / 4294967296.0); }

int RandomSource::Range(int a, int b) {
    if (b <= a) return a;
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
    // Lemire's multiply-and-reject: unbiased for any span.
    uint64_t m = static_cast<uint64_t>(NextUInt()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span. For span 6 it is 4, so a draw of 2^31 gives a low half of 0 and
        // is rejected, although its high half would be 3. The costly modulo runs only when low <
        // span.
        uint32_t threshold = static_cast<uint32_t>(-span) % span;
        while (low < threshold) {
            m = static_cast<uint64_t>(NextUInt()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(m >> 32));
}

// Each attempt uses two draws and about 79% succeed, so the number of draws per call varies.
Vec2 RandomSource::insideUnitCircle() {
    // Rejection keeps the density uniform without trigonometry.
    for (;;) {
        Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 RandomSource::insideUnitSphere() {
    for (;;) {
        Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

// Uniform z with a uniform angle covers the sphere's area evenly. The max keeps the square root's
// argument from going negative.
Vec3 RandomSource::onUnitSphere() {
    float z = Range(-1.0f, 1.0f);
    float phi = static_cast<float>(NextDouble() * 6.283185307179586);
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

Quat RandomSource::rotationUniform() {
    // Shoemake's subgroup algorithm: uniform over the rotation group.
    float u1 = static_cast<float>(NextDouble());
    float u2 = static_cast<float>(NextDouble() * 6.283185307179586);
    float u3 = static_cast<float>(NextDouble() * 6.283185307179586);
    float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    // Quat takes w first. Since a*a + b*b is 1, the length is already about 1 and normalising only
    // removes rounding error.
    return glm::normalize(Quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

}  // namespace engine
