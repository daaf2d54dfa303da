// Live particles drawn as camera-facing quads, in the world and on a canvas.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

using namespace engine;
using render_test::Describe;

namespace {

class ParticleRenderTest : public render_test::RenderTest {
protected:
    // With automatic play off and a rate of 0, the only particles are those a test emits. World
    // space makes the emitted position independent of the node's own.
    ParticleSystem* AddSystem(Node* parent = nullptr) {
        Node* n = AddNode("Sparks", parent);
        auto* ps = n->AddScript<ParticleSystem>();
        ps->playOnAwake = false;
        ps->rateOverTime = 0;
        ps->simulationSpace = ParticleSimulationSpace::World;
        return ps;
    }
    // A particle that stands still and lives 10 s, far longer than the few frames a test draws, so
    // its place on screen is known.
    static EmitParams At(Vec3 p, float size, Color c) {
        EmitParams e;
        e.position = p;
        e.velocity = Vec3(0);
        e.startSize = size;
        e.startColor = c;
        e.startLifetime = 10;
        return e;
    }
};

TEST_F(ParticleRenderTest, WorldParticlesFaceTheCamera) {
    Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0, 1});
    cam->transform().SetLocalEulerAngles({0, 30, 0});  // turned: the quads turn with it
    // Backs the camera off 5 units along its own line of sight, which keeps the origin at the
    // centre of the view after the turn. At 30 degrees that is about 2.5 units sideways and 4.33
    // back.
    cam->transform().SetLocalPosition(-5.0f * math::Forward(cam->transform().localRotation()));
    ParticleSystem* ps = AddSystem();
    ps->Emit(At({0, 0, 0}, 1.5f, {1, 0, 0, 1}), 1);
    Frames(1);
    Color c = ScreenPixel(W / 2, H / 2);
    EXPECT_GT(c.r, 0.6f) << Describe(c);
    EXPECT_EQ(eng->GetSystem<RenderSystem>()->stats().particles, 1);
    // Soft round edge: the corners of the quad stay dark.
    int lit = CountScreen(0, 0, W, H, [](Color p) { return p.r > 0.1f; });
    EXPECT_GT(lit, 20);
    EXPECT_LT(lit, 90 * 90);
}

TEST_F(ParticleRenderTest, CanvasParticlesDrawOnTheirCanvasInPixels) {
    Node* cn = AddNode("Canvas");
    auto* canvas = cn->AddScript<Canvas>();
    canvas->scaleWithScreenSize = false;
    ParticleSystem* ps = AddSystem(cn);
    ps->drawInCanvas = true;
    ps->Emit(At({50, 200, 0}, 20, {0, 1, 0, 1}), 1);  // overlay canvas: world units are pixels
    Frames(1);
    EXPECT_GT(ScreenPixel(50, 200).g, 0.6f) << Describe(ScreenPixel(50, 200));
    // Far from the particle the screen stays dark, so the quad was not stretched over the canvas.
    EXPECT_LT(ScreenPixel(W / 2, H / 2).g, 0.05f);
}

TEST_F(ParticleRenderTest, CanvasParticlesFadeWithTheGroupsAboveThem) {
    Node* cn = AddNode("Canvas");
    auto* canvas = cn->AddScript<Canvas>();
    canvas->scaleWithScreenSize = false;
    // The group sits on the parent, not on the particle system's own node, so the fade has to be
    // inherited.
    Node* panel = AddNode("Panel", cn);
    auto* group = panel->AddScript<CanvasGroup>();
    ParticleSystem* ps = AddSystem(panel);
    ps->drawInCanvas = true;
    ps->Emit(At({50, 200, 0}, 20, {0, 1, 0, 1}), 1);
    // Both bounds are exclusive, so -0.01 and 1.01 let an exact 0 or 1 pass. The half-alpha range
    // ends at 0.6, where the full one begins, so one reading cannot satisfy both.
    const struct {
        float alpha;
        float lo, hi;  // green at the particle's centre
    } cases[] = {{1, 0.6f, 1.01f}, {0.5f, 0.25f, 0.6f}, {0, -0.01f, 0.02f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        // The same particle is redrawn for each case; only the group's alpha changes between
        // frames.
        group->alpha = c.alpha;
        Frames(1);
        const float g = ScreenPixel(50, 200).g;
        EXPECT_GT(g, c.lo) << Describe(ScreenPixel(50, 200));
        EXPECT_LT(g, c.hi) << Describe(ScreenPixel(50, 200));
    }
}

}  // namespace
