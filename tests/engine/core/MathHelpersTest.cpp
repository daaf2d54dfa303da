/*
 * Checks the math helpers against values worked out by hand, using only pure functions and no
 * engine. Angles are in degrees. Most checks allow a small error for float rounding, while those
 * with simple whole-number results compare exactly.
 */
#include <gtest/gtest.h>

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
    // An empty range in InverseLerp gives 0 instead of dividing by zero. PingPong(4, 3) has gone 1
    // past the top and comes back to 2. LerpAngle adds half of the 20 degree difference to 350 and
    // does not wrap the resulting 360. SignedAngle is negative because X cross Z points along -Y,
    // against the given axis.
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
    // The axis need not have unit length: the dot product 8 over the squared length 4 gives 2, and
    // 2 * (0, 2, 0) is (0, 4, 0).
    EXPECT_EQ(m::Project(Vec3(3, 4, 0), Vec3(0, 2, 0)), Vec3(0, 4, 0));
    EXPECT_EQ(m::ProjectOnPlane(Vec3(3, 4, 0), Vec3(0, 1, 0)), Vec3(3, 0, 0));
    EXPECT_NEAR(glm::length(m::ClampMagnitude(Vec3(30, 40, 0), 5)), 5, 1e-5f);
    EXPECT_EQ(m::ClampMagnitude(Vec3(1, 0, 0), 5), Vec3(1, 0, 0));
    // A zero vector has no direction and must come back as zero, not NaN.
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
    // A step of 200 is more than the 90 degrees left, so the turn has to stop at the target.
    EXPECT_NEAR(m::Angle(m::RotateTowards(m::Identity(), target, 200), target), 0, 1e-2f);
    Vec3 f = m::FromToRotation(Vec3(1, 0, 0), Vec3(0, 0, 1)) * Vec3(1, 0, 0);
    EXPECT_NEAR(f.z, 1, 1e-5f);
}

TEST(MathHelpersTest, SmoothDampSettlesWithoutOvershoot) {
    // v carries the velocity from one call to the next, so each moving value needs its own
    // variable, starting at 0.
    float v = 0, x = 0;
    float peak = 0;
    // 600 steps of 1/60 s make 10 seconds, long enough to settle with a smoothing time of 0.3.
    for (int i = 0; i < 600; ++i) {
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
    // At a top speed of 1, a step of 0.1 s may move at most 0.1, however far away the target is.
    float first = m::SmoothDamp(0, 100, v2, 0.1f, 0.1f, 1);
    EXPECT_LE(first, 0.1f + 1e-4f);
}

}  // namespace
