/*
 * Checks curve evaluation, key editing and the JSON form, first on bare curves and then on a curve
 * held in a script field. Tables drive the value and error cases, each row becoming a test of its
 * own. The field tests at the end send the same JSON through the scene loader and through
 * Instantiate, which shows that the curve type works as ordinary script content.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/AnimationCurve.h"
#include "engine/content/ScriptType.h"
#include "support/TestEngine.h"

using engine::AnimationCurve;
using engine::Json;

namespace {

struct CurveCase {
    const char* name;
    AnimationCurve curve;
    float t;
    float expected;
    // Zero demands the exact value; it is used where the result should be a key's value or the
    // empty curve's 0 and not a computed blend.
    float tolerance;
};

class CurveValues : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveValues, Evaluate) {
    const CurveCase& c = GetParam();
    EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, c.tolerance) << "at t=" << c.t;
}

AnimationCurve Json3(const char* text) { return AnimationCurve::FromJson(Json::parse(text)); }

// Worked values: the ease curve at 0.1 is 3 * 0.01 - 2 * 0.001 = 0.028, well under the 0.1 of a
// straight line. The three-key linear curve at 1.5 is halfway from 2 down to 0, so 1. A
// four-number key is time, value, in tangent, out tangent; slopes of 1 at both ends make a
// straight line, so 0.5 gives 0.5. An infinite out tangent holds the left key's value until the
// next key.
INSTANTIATE_TEST_SUITE_P(
    Curves, CurveValues,
    ::testing::Values(CurveCase{"LinearMiddle", AnimationCurve::Linear(0, 0, 2, 4), 1, 2, 1e-6f},
                      CurveCase{"LinearBeforeStartClamps", AnimationCurve::Linear(0, 1, 1, 3), -5, 1, 0},
                      CurveCase{"LinearAfterEndIsExact", AnimationCurve::Linear(0, 0, 1, 1), 7, 1, 0},
                      CurveCase{"EaseInOutMiddle", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f, 1e-6f},
                      CurveCase{"EaseInOutStartsSlow", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.1f, 0.028f, 1e-4f},
                      CurveCase{"EaseInOutGivesOneAtOne", AnimationCurve::EaseInOut(0, 0, 1, 1), 1, 1, 0},
                      CurveCase{"ConstantHoldsTheKey", AnimationCurve::Constant(0, 2, 1, 5), 0.99f, 2, 0},
                      CurveCase{"ConstantSwitchesAtTheKey", AnimationCurve::Constant(0, 2, 1, 5), 1, 5, 0},
                      CurveCase{"SmoothInteriorSlopeIsCatmull", Json3(R"({"keys": [[0, 0], [1, 1], [2, 0]], "mode": "smooth"})"), 1, 1, 0},
                      CurveCase{"SmoothPassesThroughKeys", Json3(R"({"keys": [[0, 0], [1, 3], [3, 1]]})"), 3, 1, 0},
                      CurveCase{"LinearJsonThreeKeys", Json3(R"({"keys": [[0, 0], [1, 2], [2, 0]], "mode": "linear"})"), 1.5f, 1, 1e-6f},
                      CurveCase{"ExplicitTangents", Json3(R"({"keys": [[0, 0, 0, 1], [1, 1, 1, 0]]})"), 0.5f, 0.5f, 1e-6f},
                      CurveCase{"InfiniteTangentSteps", AnimationCurve({{0, 0, 0, INFINITY}, {1, 1, 0, 0}}), 0.5f, 0, 0},
                      CurveCase{"EmptyIsZero", AnimationCurve(), 3, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimationCurveTest, HintedSearchAgreesWithAFreshSearch) {
    AnimationCurve c = Json3(R"({"keys": [[0, 0], [0.3, 2], [0.7, -1], [1, 4], [2, 0]], "mode": "smooth"})");
    int hint = 0;
    // The hint carries over from one call to the next, so the times move forward within a segment,
    // skip ahead, jump back (1.5 to 0.2) and run past the last key. A stale hint must not change
    // the result, hence the exact comparison.
    for (float t : {0.0f, 0.1f, 0.35f, 0.36f, 0.9f, 1.5f, 0.2f, 1.99f, 0.05f, 2.5f}) EXPECT_EQ(c.Evaluate(t, hint), c.Evaluate(t)) << t;
}

TEST(AnimationCurveTest, AddKeyKeepsTimeOrder) {
    AnimationCurve c;
    c.SetMode(AnimationCurve::Mode::Linear);
    // Keys go in as 1, 0, 0.5, so one insert lands at the front and one in the middle.
    c.AddKey(1, 10);
    c.AddKey(0, 0);
    c.AddKey(0.5f, 20);
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c.keys()[1].time, 0.5f);
    // Halfway from 0 to 20 is 10, and below halfway from 20 to 10 is 15; keys left in insertion
    // order would not give both.
    EXPECT_NEAR(c.Evaluate(0.25f), 10, 1e-5);
    EXPECT_NEAR(c.Evaluate(0.75f), 15, 1e-5);
}

TEST(AnimationCurveTest, JsonRoundTrip) {
    // Mixes keys with and without explicit tangents, so the written form has to keep the given
    // slopes 2 and -2 as well as the mode.
    AnimationCurve c = Json3(R"({"keys": [[0, 1], [0.5, 3, 2, -2], [1, 0]], "mode": "smooth"})");
    AnimationCurve back = AnimationCurve::FromJson(c.ToJson());
    EXPECT_EQ(back, c);
    EXPECT_EQ(back.keys()[1].inTangent, 2.0f);
}

// The error is a piece of the message, and its path starts at the curve itself because no file or
// field surrounds it here.
struct BadCurve {
    const char* name;
    const char* json;
    const char* error;
};
class BadCurves : public ::testing::TestWithParam<BadCurve> {};
TEST_P(BadCurves, AreRefusedWithTheirPath) {
    try {
        AnimationCurve::FromJson(Json::parse(GetParam().json));
        // FAIL records the failure and returns, so the catch below does not see it.
        FAIL() << "accepted";
    } catch (const engine::ContentFieldError& e) { EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what(); }
}
INSTANTIATE_TEST_SUITE_P(Curves, BadCurves,
                         ::testing::Values(BadCurve{"NotAnObject", "[1, 2]", "/: expected a curve"},
                                           BadCurve{"NoKeys", R"({"mode": "linear"})", "/keys: expected an array"},
                                           BadCurve{"ThreeNumbers", R"({"keys": [[0, 1, 2]]})", "/keys/0: expected [time, value]"},
                                           BadCurve{"OutOfOrder", R"({"keys": [[1, 0], [0, 1]]})", "/keys/1: keys must be in time order"},
                                           BadCurve{"UnknownMode", R"({"keys": [], "mode": "bouncy"})", "/mode: expected"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A designer curve as a script field, loaded from scene JSON.
class CurveHolder : public engine::Script {
    ENGINE_SCRIPT(CurveHolder)
public:
    // The default is a straight line on purpose of contrast: it gives 0.1 at 0.1, so the 0.028
    // expected below can come only from the loaded smooth keys.
    AnimationCurve weightCurve = AnimationCurve::Linear(0, 0, 1, 1);
    static void Describe(engine::TypeBuilder<CurveHolder>& t) { t.Field("weightCurve", &CurveHolder::weightCurve); }
};
ENGINE_REGISTER_SCRIPT(CurveHolder)

class CurveFieldTest : public testing_support::EngineTest {};

TEST_F(CurveFieldTest, CurveFieldLoadsAndSurvivesInstantiate) {
    auto roots = engine::SceneLoader::LoadRoots(Json::parse(R"([{ "name": "Holder", "scripts": [
        { "type": "CurveHolder", "fields": { "weightCurve": { "keys": [[0, 0], [1, 1]], "mode": "smooth" } } } ] }])"),
                                                "scenes/curve.json", "/roots");
    engine::Node* n = eng->AddToScene(std::move(roots[0]), scene);
    auto* h = n->GetScript<CurveHolder>();
    EXPECT_NEAR(h->weightCurve.Evaluate(0.1f), 0.028f, 1e-4);
    engine::Node* copy = engine::Instantiate(*n);
    // Compares the whole curve, so keys, tangents or mode lost in the copy would show.
    EXPECT_EQ(copy->GetScript<CurveHolder>()->weightCurve, h->weightCurve);
    try {
        engine::SceneLoader::LoadRoots(Json::parse(R"([{ "name": "Bad", "scripts": [
            { "type": "CurveHolder", "fields": { "weightCurve": { "keys": [[0]] } } } ] }])"),
                                       "scenes/bad.json", "/roots");
        // Reached only if the one-number key was accepted. Through the scene loader the error
        // arrives as a ContentError, whose text must still hold the path inside the curve.
        FAIL() << "accepted";
    } catch (const engine::ContentError& e) { EXPECT_NE(std::string(e.what()).find("/keys/0"), std::string::npos) << e.what(); }
}

}  // namespace
