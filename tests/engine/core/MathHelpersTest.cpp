/*
 * Compares the math helpers with answers worked out by hand, then compares the many-at-once
 * rotation functions with their one-at-a-time forms. The hand-worked tests allow small tolerances
 * wherever rounding enters, and use exact equality where the result is exact in float. The bulk
 * tests allow no tolerance: inputs go through both forms, and Bits turns the two outputs into
 * integers for comparison.
 */
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

#include "engine/core/Lanes.h"
#include "engine/core/Math.h"

namespace m = engine::math;
using engine::Quat;
using engine::Vec3;

namespace {

TEST(MathHelpersTest, ScalarHelpers) {
    struct Case {
        const char* name;
        float got, want;
    };
    // DeltaAngle(350, 10) starts from 10 - 350 = -340 and wraps to 20, the short way round.
    // LerpAngle adds half of that to 350 and gives 360, so its result is not wrapped back to 0.
    const Case cases[] = {
        {"InverseLerp middle", m::InverseLerp(10, 20, 15), 0.5f},
        {"InverseLerp clamps", m::InverseLerp(10, 20, 30), 1},
        {"InverseLerp empty range", m::InverseLerp(3, 3, 5), 0},
        {"Repeat wraps", m::Repeat(7.5f, 3), 1.5f},
        {"Repeat negative", m::Repeat(-0.5f, 3), 2.5f},
        {"PingPong rising", m::PingPong(1, 3), 1},
        {"PingPong falling", m::PingPong(4, 3), 2},
        {"DeltaAngle across zero", m::DeltaAngle(350, 10), 20},
        {"DeltaAngle backwards", m::DeltaAngle(10, 350), -20},
        {"DeltaAngle half turn", m::DeltaAngle(0, 180), 180},
        {"LerpAngle short way", m::LerpAngle(350, 10, 0.5f), 360},
        {"MoveTowardsAngle", m::MoveTowardsAngle(350, 10, 5), 355},
        {"Angle of vectors", m::Angle(Vec3(1, 0, 0), Vec3(0, 1, 0)), 90},
        {"SignedAngle", m::SignedAngle(Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)), -90},
        {"Angle of rotations", m::Angle(m::Identity(), m::AngleAxis(30, Vec3(0, 0, 1))), 30},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-3f) << c.name;
}

TEST(MathHelpersTest, VectorsAndRotations) {
    // The axis need not be unit length: dot 8 over squared length 4 gives 2, and 2 * (0, 2, 0) is
    // (0, 4, 0).
    EXPECT_EQ(m::Project(Vec3(3, 4, 0), Vec3(0, 2, 0)), Vec3(0, 4, 0));
    EXPECT_EQ(m::ProjectOnPlane(Vec3(3, 4, 0), Vec3(0, 1, 0)), Vec3(3, 0, 0));
    EXPECT_NEAR(glm::length(m::ClampMagnitude(Vec3(30, 40, 0), 5)), 5, 1e-5f);
    EXPECT_EQ(m::ClampMagnitude(Vec3(1, 0, 0), 5), Vec3(1, 0, 0));
    // A zero vector has no direction, and must come back as zero instead of NaN from dividing by
    // its length.
    EXPECT_EQ(m::Normalized(Vec3(0)), Vec3(0));
    // AngleAxis follows the right-hand rule: 90 about +Y turns +Z to +X.
    Vec3 turned = m::AngleAxis(90, Vec3(0, 1, 0)) * Vec3(0, 0, 1);
    EXPECT_NEAR(turned.x, 1, 1e-5f);
    EXPECT_NEAR(turned.z, 0, 1e-5f);
    // And agrees with the Euler convention of FromEuler for a single axis.
    EXPECT_NEAR(m::Angle(m::AngleAxis(40, Vec3(0, 1, 0)), m::FromEuler(Vec3(0, 40, 0))), 0, 1e-2f);
    Quat target = m::AngleAxis(90, Vec3(0, 0, 1));
    Quat step = m::RotateTowards(m::Identity(), target, 30);
    EXPECT_NEAR(m::Angle(m::Identity(), step), 30, 1e-2f);
    // A step of 200 is more than the 90 degrees left, so the rotation must stop at the target.
    EXPECT_NEAR(m::Angle(m::RotateTowards(m::Identity(), target, 200), target), 0, 1e-2f);
    Vec3 f = m::FromToRotation(Vec3(1, 0, 0), Vec3(0, 0, 1)) * Vec3(1, 0, 0);
    EXPECT_NEAR(f.z, 1, 1e-5f);
}

TEST(MathHelpersTest, SmoothDampSettlesWithoutOvershoot) {
    float v = 0, x = 0;
    float peak = 0;
    for (int i = 0; i < 600; ++i) {
        // v carries the velocity from one call to the next, so it has to outlive the loop body.
        // 600 steps of 1/60 s are 10 s, long against the 0.3 s smoothing time.
        x = m::SmoothDamp(x, 10, v, 0.3f, 1.0f / 60);
        peak = std::max(peak, x);
    }
    EXPECT_NEAR(x, 10, 1e-3f);
    EXPECT_LE(peak, 10.0f);
    Vec3 vv(0), p(0);
    for (int i = 0; i < 600; ++i) p = m::SmoothDamp(p, Vec3(0, 0, -4), vv, 0.2f, 1.0f / 60, 100);
    EXPECT_NEAR(p.z, -4, 1e-3f);
    // maxSpeed limits the first step.
    float v2 = 0;
    // At speed 1 a step of 0.1 s covers at most 0.1 units, however far away the target is.
    float first = m::SmoothDamp(0, 100, v2, 0.1f, 0.1f, 1);
    EXPECT_LE(first, 0.1f + 1e-4f);
}

}  // namespace

namespace {

// Bit patterns, so that -0 and 0 differ and every last bit counts.
std::vector<uint32_t> Bits(const Quat* q, size_t n) {
    // Integers also make a NaN equal to the same NaN, which a float comparison would never do.
    std::vector<uint32_t> out;
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) out.push_back(std::bit_cast<uint32_t>(q[i][c]));
    return out;
}

}  // namespace

// The many-at-once versions give the scalar numbers to the bit, edge cases included, for
// counts that are not whole blocks.
TEST(MathHelpersTest, ManyAtOnceRotationsMatchOneAtATimeBitForBit) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-3, 3);
    // Edge cases come first: no direction, straight up and down, nearly zero, backwards and a
    // negative zero. The random fill stops at 71, an odd count, so blocks of any even size leave a
    // remainder.
    std::vector<Vec3> dirs = {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, -2, 0), Vec3(1e-7f, 0, 0), Vec3(0, 0, -1), Vec3(-0.0f, 0, 1)};
    while (dirs.size() < 71) dirs.emplace_back(u(rng), u(rng), u(rng));
    std::vector<Quat> many(dirs.size()), one;
    m::LookRotations(dirs.data(), many.data(), dirs.size());
    for (const Vec3& d : dirs) one.push_back(m::LookRotation(d));
    EXPECT_EQ(Bits(many.data(), many.size()), Bits(one.data(), one.size())) << "LookRotations";

    // The second pair is the identity and its negative, the same rotation with opposite signs. The
    // third is taken at t = 2, beyond the end.
    std::vector<Quat> a = {Quat(0, 0, 0, 0), Quat(1, 0, 0, 0), Quat(0.7f, 0.7f, 0, 0)}, b = {Quat(0, 0, 0, 0), Quat(-1, 0, 0, 0), Quat(0, 0, 1, 0)};
    std::vector<float> t = {0.5f, 0.25f, 2.0f};
    while (a.size() < 23) {
        a.emplace_back(u(rng), u(rng), u(rng), u(rng));
        b.emplace_back(u(rng), u(rng), u(rng), u(rng));
        t.push_back(u(rng) * 0.5f + 0.5f);  // some below 0 and above 1
    }
    std::vector<Quat> lerped(a.size()), lerpedOne;
    engine::lanes::NlerpEach(a.data(), b.data(), t.data(), lerped.data(), a.size());
    for (size_t i = 0; i < a.size(); ++i) lerpedOne.push_back(m::Nlerp(a[i], b[i], t[i]));
    EXPECT_EQ(Bits(lerped.data(), lerped.size()), Bits(lerpedOne.data(), lerpedOne.size())) << "NlerpEach";

    std::vector<Quat> normalized = a, normalizedOne;
    // The square of 1e-30 underflows to zero in float, so the computed length is 0 although the
    // quaternion is not. NormalizeEach works in place, hence the copy; a keeps the inputs for the
    // other side.
    normalized[5] = Quat(1e-30f, 0, 0, 0);
    engine::lanes::NormalizeEach(normalized.data(), normalized.size());
    for (size_t i = 0; i < a.size(); ++i) normalizedOne.push_back(glm::normalize(i == 5 ? Quat(1e-30f, 0, 0, 0) : a[i]));
    EXPECT_EQ(Bits(normalized.data(), normalized.size()), Bits(normalizedOne.data(), normalizedOne.size())) << "NormalizeEach";
}
