/*
 * Checks the camera's conversions between screen pixels and world points, and the rule that picks
 * the main camera. Tests build cameras through MakeCamera on the fixture's 1080 x 1920 screen,
 * push points out to the world and back, and compare the results with hand-computed edges and
 * centres. A screen point's z is the depth along the view direction, and y grows upwards from the
 * bottom edge. Cameras live in the fixture's engine, so a test that needs a fresh one per case has
 * to destroy the last.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "support/TestEngine.h"

using engine::Camera;
using engine::Vec2;
using engine::Vec3;

namespace {

class CameraTest : public testing_support::EngineTest {
protected:
    // Gives the camera its own node. The position and Euler angles, in degrees, are local values,
    // which equal world values here because AddNode gets no parent.
    Camera* MakeCamera(const std::string& name, Vec3 pos, Vec3 euler, bool ortho) {
        engine::Node* n = AddNode(name);
        n->transform.SetLocalPosition(pos);
        n->transform.SetLocalEulerAngles(euler);
        auto* c = n->AddScript<Camera>();
        c->orthographic = ortho;
        return c;
    }
    // Removes from d its part along the ray and measures what is left. The formula holds only for
    // a unit direction, which is why the round-trip test also checks the direction's length.
    static float DistanceToLine(const engine::Ray& r, Vec3 p) {
        Vec3 d = p - r.origin;
        return glm::length(d - r.direction * glm::dot(d, r.direction));
    }
};

TEST_F(CameraTest, ScreenAndWorldRoundTrips) {
    struct Case {
        const char* name;
        Vec3 position, euler;
        bool ortho;
        float fov, size;
    };
    // The field of view matters to the perspective rows and the size to the orthographic ones; the
    // other value in each row is just filler.
    const Case cameras[] = {
        {"perspective at the origin", {0, 0, 0}, {0, 0, 0}, false, 60, 5},
        {"perspective moved and turned", {3, 2, -10}, {10, 30, 5}, false, 45, 5},
        {"perspective looking down", {0, 20, 0}, {90, 0, 0}, false, 75, 5},
        {"orthographic at the origin", {0, 0, 0}, {0, 0, 0}, true, 60, 5},
        {"orthographic moved and turned", {-4, 1, 7}, {-20, 200, 15}, true, 60, 12.5f},
    };
    // Two opposite corners, the exact centre and two uneven points, one of them with a fractional
    // pixel.
    const Vec2 screens[] = {{0, 0}, {540, 960}, {1000, 100}, {1080, 1920}, {13.5f, 1777}};
    const float depths[] = {0.5f, 7.5f, 100};
    for (const Case& c : cameras) {
        Camera* cam = MakeCamera(c.name, c.position, c.euler, c.ortho);
        cam->fieldOfView = c.fov;
        cam->orthographicSize = c.size;
        for (Vec2 s : screens)
            for (float z : depths) {
                SCOPED_TRACE(std::string(c.name) + " at (" + std::to_string(s.x) + ", " + std::to_string(s.y) + ") depth " +
                             std::to_string(z));
                Vec3 world = cam->ScreenToWorldPoint({s.x, s.y, z});
                Vec3 back = cam->WorldToScreenPoint(world);
                EXPECT_NEAR(back.x, s.x, 0.02f);
                EXPECT_NEAR(back.y, s.y, 0.02f);
                // The allowed error grows with depth, since float rounding does too: 0.001 up to
                // depth 1, but 0.1 at depth 100.
                EXPECT_NEAR(back.z, z, 1e-3f * std::max(1.0f, z));
                // The ray through the same pixel passes through that point, ahead of its origin.
                engine::Ray ray = cam->ScreenPointToRay(s);
                EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
                EXPECT_LT(DistanceToLine(ray, world), 1e-3f * std::max(1.0f, z));
                // The ray starts on the near plane, so a point nearer than that lies behind its
                // origin and the check is skipped.
                if (z > cam->nearClipPlane) { EXPECT_GT(glm::dot(world - ray.origin, ray.direction), 0); }
                if (c.ortho) {
                    // Orthographic rays run parallel to the view direction whatever the pixel, so
                    // the dot product of the two unit vectors is 1.
                    Vec3 fwd = cam->transform().forward();
                    EXPECT_NEAR(glm::dot(ray.direction, fwd), 1, 1e-5f);
                }
                // A second point on the ray, unrelated to z, must land on the same pixel, which
                // shows that the direction is right and not just one point.
                Vec3 along = cam->WorldToScreenPoint(ray.GetPoint(25));
                EXPECT_NEAR(along.x, s.x, 0.05f);
                EXPECT_NEAR(along.y, s.y, 0.05f);
            }
        engine::Engine::Current().DestroyImmediate(&cam->node());
    }
}

TEST_F(CameraTest, KnownProjections) {
    // 1080 x 1920 screen. A 90 degree vertical field of view puts (0, 1, 1) on the top edge.
    Camera* p = MakeCamera("P", {0, 0, 0}, {0, 0, 0}, false);
    p->fieldOfView = 90;
    const float aspect = 1080.0f / 1920.0f;
    Vec3 top = p->WorldToScreenPoint({0, 1, 1});
    EXPECT_NEAR(top.x, 540, 1e-2f);
    EXPECT_NEAR(top.y, 1920, 1e-2f);
    EXPECT_NEAR(top.z, 1, 1e-5f);
    // At depth 2 the half height is 2 * tan(45) = 2 and the half width 2 * 0.5625 = 1.125, so this
    // point sits on the right edge at mid height.
    Vec3 right = p->WorldToScreenPoint({2 * aspect, 0, 2});
    EXPECT_NEAR(right.x, 1080, 1e-2f);
    EXPECT_NEAR(right.y, 960, 1e-2f);
    engine::Ray centre = p->ScreenPointToRay({540, 960});
    EXPECT_NEAR(centre.direction.z, 1, 1e-6f);
    EXPECT_NEAR(centre.origin.z, p->nearClipPlane, 1e-5f);

    Camera* o = MakeCamera("O", {10, 0, 0}, {0, 0, 0}, true);
    o->orthographicSize = 5;
    // The size is half the visible height, so the half width is 5 * 0.5625 = 2.8125 and the corner
    // lies at x = 12.8125. Depth 30 must not change x or y.
    Vec3 corner = o->WorldToScreenPoint({10 + 5 * aspect, 5, 30});
    EXPECT_NEAR(corner.x, 1080, 1e-2f);
    EXPECT_NEAR(corner.y, 1920, 1e-2f);
    EXPECT_NEAR(corner.z, 30, 1e-4f);
    // Turned to look along +X, the screen's right is world -Z.
    o->transform().SetLocalEulerAngles({0, 90, 0});
    Vec3 ahead = o->WorldToScreenPoint({20, 0, 0});
    EXPECT_NEAR(ahead.x, 540, 1e-2f);
    EXPECT_NEAR(ahead.z, 10, 1e-4f);
    // 960 pixels cover 5 units, so one unit towards -Z moves the point 192 pixels right of the
    // centre, to about 732.
    EXPECT_GT(o->WorldToScreenPoint({20, 0, -1}).x, 540);
}

TEST_F(CameraTest, PixelSizeFollowsTheTarget) {
    Camera* c = MakeCamera("C", {0, 0, 0}, {0, 0, 0}, false);
    EXPECT_EQ(c->pixelWidth(), 1080);
    EXPECT_EQ(c->pixelHeight(), 1920);
    // The unique_ptr owns the texture and the camera gets only a Ref, so the reset further down
    // destroys it while the camera still refers to it.
    auto rt = std::make_unique<engine::RenderTexture>(256, 128);
    c->targetTexture = engine::Ref<engine::RenderTexture>(rt.get());
    EXPECT_EQ(c->pixelWidth(), 256);
    EXPECT_EQ(c->pixelHeight(), 128);
    EXPECT_NEAR(c->aspect(), 2.0f, 1e-6f);
    // Round trips use the target's pixels.
    Vec3 w = c->ScreenToWorldPoint({200, 20, 4});
    Vec3 s = c->WorldToScreenPoint(w);
    EXPECT_NEAR(s.x, 200, 1e-2f);
    EXPECT_NEAR(s.y, 20, 1e-2f);
    rt.reset();
    EXPECT_EQ(c->pixelWidth(), 1080);  // a destroyed target falls back to the screen
}

// The answer follows creation order, and a camera drops out either by being disabled itself or by
// its node being inactive. Enabling A again puts it back in front.
TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    Camera* plain = MakeCamera("Plain", {0, 0, 0}, {0, 0, 0}, false);
    (void)plain;
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* a = MakeCamera("A", {0, 0, 0}, {0, 0, 0}, false);
    a->node().SetTag("MainCamera");
    Camera* b = MakeCamera("B", {0, 0, 0}, {0, 0, 0}, false);
    b->node().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), a);
    a->SetEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    b->node().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    a->SetEnabled(true);
    EXPECT_EQ(Camera::main(), a);
}

}  // namespace
