#include "game/fx/CameraShake.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "support/TestEngine.h"

using engine::Vec3;

class CameraShakeTest : public testing_support::EngineTest {
protected:
    // Two targets in different parent spaces: one under a turned, scaled rig, one at the root.
    void SetUp() override {
        EngineTest::SetUp();
        auto* rig = AddNode("Rig");
        rig->transform.SetPosition(Vec3(10, 0, 0));
        rig->transform.SetEulerAngles(Vec3(0, 90, 0));
        rig->transform.SetLocalScale(Vec3(2));
        cam = AddNode("Camera", rig);
        cam->transform.SetLocalPosition(Vec3(1, 2, 3));
        light = AddNode("Light");
        light->transform.SetLocalPosition(Vec3(-4, 5, 6));
    }
    CameraShake* MakeShake(float duration, float magnitude, bool constant = false) {
        auto* n = AddNode("Shaker");
        auto* s = n->AddScript<CameraShake>();
        s->targets = {cam, light};
        s->duration = duration;
        s->magnitude = magnitude;
        s->isDoingConstantShake = constant;
        Frames(1);  // the first frame captures the rest positions
        return s;
    }
    Vec3 CamOffset() const { return cam->transform.localPosition() - Vec3(1, 2, 3); }
    Vec3 LightOffset() const { return light->transform.localPosition() - Vec3(-4, 5, 6); }
    void ExpectAtRest() const {
        EXPECT_EQ(cam->transform.localPosition(), Vec3(1, 2, 3));
        EXPECT_EQ(light->transform.localPosition(), Vec3(-4, 5, 6));
    }

    engine::Node* cam = nullptr;
    engine::Node* light = nullptr;
};

TEST_F(CameraShakeTest, NonPositiveDurationMovesNothing) {
    for (float duration : {0.0f, -1.0f}) {
        SCOPED_TRACE(duration);
        auto* s = MakeShake(duration, 5);
        s->Shake();
        EXPECT_FALSE(s->isShaking);
        ExpectAtRest();
        Frames(3);
        ExpectAtRest();
        engine::Destroy(&s->node());
        Frames(1);
    }
}

// Every frame both targets move by the same local x/y offset, never in z, within the decaying
// bound; afterwards each is back exactly at rest, whatever the last offset was.
TEST_F(CameraShakeTest, SharedDecayingOffsetAndExactRestore) {
    const float duration = 0.5f, magnitude = 0.3f;
    auto* s = MakeShake(duration, magnitude);

    // The first offset is drawn from the engine's seeded stream, at full magnitude, inside the call.
    engine::Random::InitState(1234);
    const engine::Vec2 first = engine::Random::insideUnitCircle();
    engine::Random::InitState(1234);
    s->Shake();
    EXPECT_TRUE(s->isShaking);
    EXPECT_NEAR(CamOffset().x, first.x * magnitude, 1e-6f);
    EXPECT_NEAR(CamOffset().y, first.y * magnitude, 1e-6f);

    float elapsed = 0;
    int frames = 0;
    bool moved = false;
    while (s->isShaking && frames < 200) {
        Vec3 c = CamOffset(), l = LightOffset();
        EXPECT_NEAR(c.x, l.x, 1e-5f);
        EXPECT_NEAR(c.y, l.y, 1e-5f);
        EXPECT_EQ(c.z, 0);
        EXPECT_EQ(l.z, 0);
        const float bound = magnitude * (duration - elapsed) / duration;
        EXPECT_LE(std::hypot(c.x, c.y), bound + 1e-5f) << "frame " << frames;
        moved = moved || std::hypot(c.x, c.y) > 0;
        Frames(1);
        elapsed += dt;
        ++frames;
    }
    EXPECT_TRUE(moved);
    EXPECT_FALSE(s->isShaking);
    EXPECT_NEAR(frames * dt, duration, 2 * dt);
    ExpectAtRest();
}

TEST_F(CameraShakeTest, ShakeDuringShakeIsIgnored) {
    auto* s = MakeShake(0.5f, 0.2f);
    s->Shake();
    int frames = 0;
    while (s->isShaking && frames < 200) {
        if (frames == 15) s->Shake();  // neither restarts nor prolongs the running shake
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames * dt, 0.5f, 2 * dt);
    ExpectAtRest();
    Frames(10);
    ExpectAtRest();
}

// Rest positions are taken anew at each shake, unless the shake is a constant one.
TEST_F(CameraShakeTest, RestPositionsRecapturedUnlessConstant) {
    for (bool constant : {false, true}) {
        SCOPED_TRACE(constant);
        auto* s = MakeShake(0.1f, 0.2f, constant);
        cam->transform.SetLocalPosition(Vec3(7, 7, 7));  // moved after start-up
        s->Shake();
        Frames(20);
        EXPECT_EQ(cam->transform.localPosition(), constant ? Vec3(1, 2, 3) : Vec3(7, 7, 7));
        cam->transform.SetLocalPosition(Vec3(1, 2, 3));
        engine::Destroy(&s->node());
        Frames(1);
    }
}

TEST_F(CameraShakeTest, DeactivationDuringShakePutsTargetsBack) {
    auto* s = MakeShake(1, 0.5f);
    s->Shake();
    Frames(5);
    ASSERT_TRUE(s->isShaking);
    s->node().SetActive(false);
    EXPECT_FALSE(s->isShaking);
    ExpectAtRest();
    Frames(5);
    ExpectAtRest();

    // Switched on again, the next shake runs in full.
    s->node().SetActive(true);
    Frames(1);
    s->Shake();
    EXPECT_TRUE(s->isShaking);
    Frames(70);
    EXPECT_FALSE(s->isShaking);
    ExpectAtRest();
}
