/*
 * Checks the random number helpers for range limits, even spread and repeatable sequences. Random
 * is one shared static stream, which InitState or a new Engine restarts from a seed, while each
 * RandomSource keeps a state of its own. Tests seed before they draw, so the statistical checks
 * see the same sample on each run and their tolerances do not fail by chance. Changing a seed or
 * the number of draws changes that sample.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/RandomSource.h"
#include "engine/core/Log.h"

using engine::Random;
using engine::RandomSource;

namespace {

// Takes the source by reference, so each call moves it n steps on and a later call continues the
// sequence.
std::vector<uint32_t> Draws(RandomSource& r, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(r.NextUInt());
    return out;
}

TEST(RandomTest, IntRangeNeverReachesItsTopAndCoversTheRest) {
    Random::InitState(123);
    struct Case {
        int a, b;
    };
    const Case cases[] = {{0, 6}, {10, 12}, {-3, 2}, {0, 1}, {3, 6}};
    for (const Case& c : cases) {
        // One counter per possible value, with slot 0 standing for c.a. For [-3, 2) that is five
        // slots, and the value -3 lands in slot 0.
        std::vector<int> seen(static_cast<size_t>(c.b - c.a), 0);
        for (int i = 0; i < 20000; ++i) {
            int v = Random::Range(c.a, c.b);
            // These two checks must end the test on failure, because v is used as an index just
            // below.
            ASSERT_GE(v, c.a) << "[" << c.a << ", " << c.b << ")";
            ASSERT_LT(v, c.b) << "[" << c.a << ", " << c.b << ")";
            seen[static_cast<size_t>(v - c.a)]++;
        }
        // Roughly uniform: each value within 10% of its share.
        double share = 20000.0 / static_cast<double>(seen.size());
        for (size_t k = 0; k < seen.size(); ++k)
            EXPECT_NEAR(seen[k], share, share * 0.1) << "value " << c.a + static_cast<int>(k) << " of [" << c.a << ", " << c.b << ")";
    }
    // Both ends included, the way content asks for it: [min, max + 1).
    bool sawMax = false;
    for (int i = 0; i < 1000; ++i) sawMax |= Random::Range(3, 5 + 1) == 5;
    EXPECT_TRUE(sawMax);
    // An empty range answers its bottom.
    EXPECT_EQ(Random::Range(4, 4), 4);
    // With reversed ends the first argument is returned, as for an empty range.
    EXPECT_EQ(Random::Range(7, 2), 7);
}

TEST(RandomTest, FloatRangeStaysWithinBothEnds) {
    Random::InitState(9);
    double sum = 0;
    // Start values outside the range, so the first draw replaces both.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 50000; ++i) {
        float v = Random::Range(2.0f, 5.0f);
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 5.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    // 3.5 is the midpoint of 2 and 5.
    EXPECT_NEAR(sum / 50000, 3.5, 0.02);
    // About 17 of the 50000 draws should fall within 0.001 of either end, so the sample is large
    // enough to come this close.
    EXPECT_LT(lo, 2.001f);
    EXPECT_GT(hi, 4.999f);
    EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
    for (int i = 0; i < 1000; ++i) {
        float v = Random::Range(5.0f, 2.0f);  // reversed ends mirror the range
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 5.0f);
        float u = Random::value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
}

TEST(RandomTest, SeedsReproduceTheirSequence) {
    Random::InitState(42);
    std::vector<int> a;
    for (int i = 0; i < 100; ++i) a.push_back(Random::Range(0, 1000));
    // Seeding again restarts the stream from its beginning, whatever was drawn before.
    Random::InitState(42);
    std::vector<int> b;
    for (int i = 0; i < 100; ++i) b.push_back(Random::Range(0, 1000));
    EXPECT_EQ(a, b);
    Random::InitState(43);
    std::vector<int> c;
    for (int i = 0; i < 100; ++i) c.push_back(Random::Range(0, 1000));
    EXPECT_NE(a, c);

    RandomSource s1(5), s2(5), s3(6);
    EXPECT_EQ(Draws(s1, 50), Draws(s2, 50));
    EXPECT_NE(Draws(s1, 50), Draws(s3, 50));
}

TEST(RandomTest, EachEngineSeedsTheStreamFromItsSettings) {
    engine::Log::SetConsole(false);
    std::vector<int> first, second, other;
    {
        // The inner block destroys this engine before the next is built, and building one reseeds
        // the shared stream.
        engine::Engine e(engine::EngineSettings{.fixedFrameTime = 1.0 / 60, .seed = 77});
        for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 1 << 30));
    }
    {
        engine::Engine e(engine::EngineSettings{.fixedFrameTime = 1.0 / 60, .seed = 77});
        for (int i = 0; i < 20; ++i) second.push_back(Random::Range(0, 1 << 30));
    }
    {
        engine::Engine e(engine::EngineSettings{.fixedFrameTime = 1.0 / 60, .seed = 78});
        for (int i = 0; i < 20; ++i) other.push_back(Random::Range(0, 1 << 30));
    }
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    // Seeding by hand must give the same numbers, which shows that the engine passes its seed on
    // unchanged and draws nothing before the caller does.
    Random::InitState(77);
    std::vector<int> direct;
    for (int i = 0; i < 20; ++i) direct.push_back(Random::Range(0, 1 << 30));
    EXPECT_EQ(first, direct);
}

TEST(RandomTest, SeparateSourcesLeaveTheEngineStreamAlone) {
    Random::InitState(5);
    int x1 = Random::Range(0, 1000000), x2 = Random::Range(0, 1000000);
    Random::InitState(5);
    int y1 = Random::Range(0, 1000000);
    // Draws from a separate source between the two shared draws. If it touched the shared stream,
    // y2 would no longer equal x2.
    RandomSource own(99);
    for (int i = 0; i < 1000; ++i) own.NextUInt();
    own.Range(0, 10);
    int y2 = Random::Range(0, 1000000);
    EXPECT_EQ(y1, x1);
    EXPECT_EQ(y2, x2);
}

TEST(RandomTest, ShuffleIsAPermutationAndRepeatsWithTheSeed) {
    std::vector<int> v(20);
    std::iota(v.begin(), v.end(), 0);
    auto a = v, b = v;
    // Each temporary source starts afresh from seed 8, so both copies get the same order.
    RandomSource(8).Shuffle(a);
    RandomSource(8).Shuffle(b);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, v);
    // Sorting back to 0..19 proves that no element was lost or doubled.
    auto sorted = a;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, v);
    // Every element reaches every slot over many shuffles.
    std::vector<std::vector<int>> where(4, std::vector<int>(4, 0));
    RandomSource r(3);
    for (int i = 0; i < 4000; ++i) {
        std::vector<int> w{0, 1, 2, 3};
        r.Shuffle(w);
        // Rows are values and columns are slots. Over 4000 shuffles each of the 16 pairs should
        // occur about 1000 times.
        for (int k = 0; k < 4; ++k) where[static_cast<size_t>(w[static_cast<size_t>(k)])][static_cast<size_t>(k)]++;
    }
    for (auto& row : where)
        for (int n : row) EXPECT_NEAR(n, 1000, 120);
}

TEST(RandomTest, GeometricDraws) {
    Random::InitState(11);
    engine::Vec3 sphereSum(0), onSum(0);
    engine::Vec2 circleSum(0);
    int innerHalf = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        engine::Vec2 c = Random::insideUnitCircle();
        ASSERT_LE(glm::length(c), 1.0f + 1e-6f);
        circleSum += c;
        engine::Vec3 s = Random::insideUnitSphere();
        ASSERT_LE(glm::length(s), 1.0f + 1e-6f);
        sphereSum += s;
        // The comparison adds 1 for a point within half the radius and 0 otherwise.
        innerHalf += glm::length(s) < 0.5f;
        engine::Vec3 o = Random::onUnitSphere();
        ASSERT_NEAR(glm::length(o), 1.0f, 1e-5f);
        onSum += o;
        engine::Quat q = Random::rotationUniform();
        // A quaternion is a rotation only at unit length, so its four parts are measured as a
        // plain vector.
        ASSERT_NEAR(glm::length(glm::vec4(q.x, q.y, q.z, q.w)), 1.0f, 1e-5f);
    }
    // Directions spread evenly cancel out, so each average must lie close to the centre. A bias to
    // one side would push it away.
    EXPECT_LT(glm::length(circleSum / float(n)), 0.02f);
    EXPECT_LT(glm::length(sphereSum / float(n)), 0.02f);
    EXPECT_LT(glm::length(onSum / float(n)), 0.02f);
    // Uniform in volume: an eighth of the points lie within half the radius.
    EXPECT_NEAR(innerHalf / double(n), 0.125, 0.01);
}

}  // namespace
