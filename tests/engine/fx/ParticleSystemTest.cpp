/*
 * Runs particle systems on an engine with a fixed frame step and checks their counts, states and
 * particle values after known numbers of frames. The Burst helper builds a system on its own node,
 * and the tests then adjust fields before the first Frames call, since emission happens during a
 * frame and reads them there. Particles are born with their full lifetime and are not aged or
 * moved in the frame of their birth, so motion and age are counted from the frame after. Emit,
 * Clear and a clearing Stop are different: they change the count at once, without a frame.
 */
#include <gtest/gtest.h>

#include "engine/fx/ParticleSimulator.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Physics.h"
#include "support/TestEngine.h"

using engine::ParticleStopBehavior;
using engine::ParticleSystem;
using engine::Vec3;

namespace {

class ParticleSystemTest : public testing_support::EngineTest {
protected:
    // A one-shot burst: `count` particles at time 0 of a 1 s, non-looping cycle, no steady emission.
    ParticleSystem* Burst(const std::string& name, int count, float lifetime, engine::Node* parent = nullptr, bool play = true) {
        auto n = std::make_unique<engine::Node>(name);
        auto* ps = n->AddScript<ParticleSystem>();
        // The fields are filled in while the node is still outside the scene, so playOnAwake
        // already has its value when the node is added and may start playing.
        ps->looping = false;
        ps->duration = 1;
        ps->rateOverTime = 0;
        ps->startLifetime = lifetime;
        ps->playOnAwake = play;
        ps->bursts = {{.time = 0, .count = count}};
        // Ownership of the node moves to the parent or the scene; the returned pointer is valid
        // only as long as that node and its script live.
        if (parent) parent->AddChild(std::move(n));
        else eng->AddToScene(std::move(n), scene);
        return ps;
    }
};

TEST_F(ParticleSystemTest, BurstCountRightAfterAndAllGoneAfterTheirLifetime) {
    ParticleSystem* ps = Burst("Confetti", 30, 1.0f);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);  // nothing before the first animation step
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 30);
    for (const auto& p : ps->particles()) {
        EXPECT_FLOAT_EQ(p.startLifetime, 1.0f);
        EXPECT_FLOAT_EQ(p.remainingLifetime, 1.0f);
    }
    Frames(58);  // 59 frames in, the first ones still have 1/60 s left
    EXPECT_EQ(ps->particleCount(), 30);
    EXPECT_TRUE(ps->isPlaying());
    // This makes 62 frames in all, a little past the 60 steps of a 1 s lifetime, so float rounding
    // at the exact boundary cannot decide the result.
    Frames(3);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
    Frames(120);  // not looping: no second burst
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, LoopingBurstRepeatsEachCycleAndRateEmitsSteadily) {
    ParticleSystem* ps = Burst("Loop", 5, 0.5f);
    ps->looping = true;
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 5);
    Frames(59);  // one cycle: the first five died at 0.5 s
    EXPECT_EQ(ps->particleCount(), 0);
    Frames(1);  // the second cycle starts
    EXPECT_EQ(ps->particleCount(), 5);

    // A lifetime of 100 s means nothing dies during the test, so the count equals the number
    // emitted so far: 30 per second gives about 30 after 60 frames and 60 after 120.
    ParticleSystem* steady = Burst("Steady", 0, 100);
    steady->bursts.clear();
    steady->looping = true;
    steady->rateOverTime = 30;
    Frames(60);
    EXPECT_NEAR(steady->particleCount(), 30, 1);
    Frames(60);
    EXPECT_NEAR(steady->particleCount(), 60, 1);
}

TEST_F(ParticleSystemTest, StopModes) {
    ParticleSystem* ps = Burst("A", 10, 1.0f);
    ps->looping = true;
    ps->rateOverTime = 60;
    Frames(10);
    int alive = ps->particleCount();
    // The burst gives 10 and a rate of 60 per second adds about one per frame, so more than 10
    // shows that both sources are emitting.
    ASSERT_GT(alive, 10);

    ps->Stop();  // default: stop emitting, let the live ones finish
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    // Not playing and not stopped at the same time: the system counts as stopped only once its
    // last live particle is gone.
    EXPECT_FALSE(ps->isStopped());
    EXPECT_EQ(ps->particleCount(), alive);
    Frames(1);
    EXPECT_EQ(ps->particleCount(), alive);  // none born, none dead yet
    // Together with the frame above this is 61 steps since emission ended, enough for even the
    // youngest particle to use up its 1 s.
    Frames(60);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());

    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_TRUE(ps->isEmitting());
    Frames(5);
    ASSERT_GT(ps->particleCount(), 0);
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    // The system still loops and has a rate, so a count that stays at zero shows that emission
    // really ended, not just that the particles were removed once.
    Frames(30);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, WithChildrenReachesTheSubtreeAndWithoutOnlyTheSystem) {
    // The 10 s lifetimes outlast the test, so a count falls only through Clear or Stop. The
    // different burst sizes 3, 4 and 5 tell the three levels apart.
    ParticleSystem* parent = Burst("Parent", 3, 10, nullptr, false);
    ParticleSystem* child = Burst("Child", 4, 10, &parent->node(), false);
    ParticleSystem* grandchild = Burst("Grandchild", 5, 10, &child->node(), false);
    Frames(1);
    EXPECT_EQ(parent->particleCount() + child->particleCount() + grandchild->particleCount(), 0);

    parent->Play(false);
    Frames(1);
    EXPECT_EQ(parent->particleCount(), 3);
    EXPECT_EQ(child->particleCount(), 0);

    // Without an argument Play covers the whole subtree, the grandchild included, not just direct
    // children.
    parent->Play();
    Frames(1);
    EXPECT_EQ(child->particleCount(), 4);
    EXPECT_EQ(grandchild->particleCount(), 5);
    EXPECT_TRUE(grandchild->isPlaying());

    parent->Clear(false);
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_EQ(child->particleCount(), 4);
    parent->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_EQ(grandchild->particleCount(), 0);
    EXPECT_TRUE(grandchild->isStopped());
}

TEST_F(ParticleSystemTest, PauseFreezesAndPlayResumes) {
    ParticleSystem* ps = Burst("P", 8, 0.5f);
    Frames(1);
    // A copy, because the stored particle itself is what may move in the frames that follow.
    Vec3 before = ps->particles()[0].position;
    ps->Pause();
    EXPECT_TRUE(ps->isPaused());
    EXPECT_FALSE(ps->isPlaying());
    // 120 frames are 2 s, four times the lifetime, so eight survivors show that ageing stands
    // still as well as motion.
    Frames(120);
    ASSERT_EQ(ps->particleCount(), 8);
    EXPECT_EQ(ps->particles()[0].position, before);
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    Frames(1);
    // The helper leaves startSpeed alone, so this relies on the default speed being non-zero.
    EXPECT_NE(ps->particles()[0].position, before);
    Frames(40);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, ReactivationRestartsSystemsThatPlayWhenActivated) {
    ParticleSystem* ps = Burst("FX", 6, 5);
    Frames(2);
    ASSERT_EQ(ps->particleCount(), 6);
    ps->node().SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    Frames(5);
    ps->node().SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    // Zero means a fresh run and not a continuation of the two frames played before, which is why
    // the burst at time 0 fires again and gives 6 particles.
    EXPECT_FLOAT_EQ(ps->time(), 0);
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 6);

    ParticleSystem* quiet = Burst("Quiet", 6, 5, nullptr, false);
    Frames(2);
    quiet->node().SetActive(false);
    quiet->node().SetActive(true);
    Frames(2);
    EXPECT_EQ(quiet->particleCount(), 0);
    EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(ParticleSystemTest, EmitWithOverridesThenReadAndWriteBack) {
    ParticleSystem* ps = Burst("Icons", 0, 5, nullptr, false);
    ps->bursts.clear();
    engine::EmitParams params;
    params.position = Vec3(100, 200, 0);
    params.velocity = Vec3(60, 0, 0);
    params.startSize = 25;
    params.startColor = engine::Color::White();
    params.startLifetime = 1000;
    ps->Emit(params, 4);
    EXPECT_EQ(ps->particleCount(), 4);
    EXPECT_FALSE(ps->isPlaying());  // emitting by hand does not start the system
    Frames(1);
    ASSERT_EQ(ps->particleCount(), 4);
    // A reference into the system's live particles, so it is read only before SetParticles
    // replaces them.
    const auto& p = ps->particles()[0];
    EXPECT_NEAR(p.position.x, 101, 1e-3f);
    EXPECT_FLOAT_EQ(p.size, 25);
    EXPECT_FLOAT_EQ(p.startLifetime, 1000);
    // Particles emitted by hand before a frame are aged and moved by that frame: one step takes
    // 1/60 s of life and, at 60 units per second, adds 1 to x.
    EXPECT_NEAR(p.remainingLifetime, 1000 - 1.0f / 60, 1e-3f);

    std::vector<engine::Particle> read;
    // GetParticles fills a separate vector; edits to it reach the system only through
    // SetParticles.
    ASSERT_EQ(ps->GetParticles(read), 4);
    for (auto& q : read) {
        q.velocity = Vec3(0, -120, 0);
        q.remainingLifetime = 0.5f;
    }
    // 0.1 s is 6 steps, so this one is gone after the 7 frames below while the other three remain.
    // Those have fallen 120 * 7 / 60 = 14, from y = 200 to 186. All share the same y and velocity,
    // so it does not matter which of them is at index 0.
    read[3].remainingLifetime = 0.1f;
    ps->SetParticles(read, 4);
    Frames(7);
    EXPECT_EQ(ps->particleCount(), 3);
    EXPECT_NEAR(ps->particles()[0].position.y, 200 - 120 * 7.0f / 60, 1e-2f);
    Frames(24);
    EXPECT_EQ(ps->particleCount(), 0);

    // Lifetime and remaining time can be set apart: with 1 s left of 3 s the age is (3 - 1) / 3 =
    // 2/3. It is read without a frame in between, so nothing has aged yet.
    engine::EmitParams lifeOnly;
    lifeOnly.startLifetime = 3;
    lifeOnly.remainingLifetime = 1;
    ps->Emit(lifeOnly, 1);
    EXPECT_FLOAT_EQ(ps->particles()[0].startLifetime, 3);
    EXPECT_FLOAT_EQ(ps->particles()[0].remainingLifetime, 1);
    EXPECT_NEAR(ps->particles()[0].normalizedAge(), 2.0f / 3, 1e-6f);
}

TEST_F(ParticleSystemTest, GravityModifierSpeedAndMaxParticles) {
    ParticleSystem* ps = Burst("G", 2000, 10);
    ps->maxParticles = 50;
    ps->gravityModifier = 0.5f;
    // No start speed and no shape leave gravity as the only source of velocity. After the birth
    // frame, 10 steps of 1/60 s at half of 9.81 give -0.8175.
    ps->startSpeed = 0;
    ps->shape = engine::ParticleShape::None;
    Frames(1);
    ASSERT_EQ(ps->particleCount(), 50);
    Frames(10);
    EXPECT_NEAR(ps->particles()[0].velocity.y, -9.81f * 0.5f * 10 / 60, 1e-4f);
    EXPECT_LT(ps->particles()[0].position.y, 0);
}

TEST_F(ParticleSystemTest, ShapesAndSimulationSpace) {
    ParticleSystem* cone = Burst("Cone", 200, 10);
    cone->shape = engine::ParticleShape::Cone;
    cone->shapeAngle = 30;
    cone->shapeRadius = 2;
    cone->startSpeed = 4;
    ParticleSystem* sphere = Burst("Sphere", 200, 10);
    sphere->shape = engine::ParticleShape::Sphere;
    sphere->shapeRadius = 3;
    sphere->startSpeed = 1;
    // A single frame, so the positions checked below are still the spawn positions.
    Frames(1);
    for (const auto& p : cone->particles()) {
        ASSERT_LE(glm::length(Vec3(p.position.x, p.position.y, 0)), 2.0f + 1e-5f);
        ASSERT_NEAR(glm::length(p.velocity), 4, 1e-4f);
        // Within the cone's half angle around +Z.
        ASSERT_GE(p.velocity.z / 4, std::cos(glm::radians(30.0f)) - 1e-5f);
    }
    for (const auto& p : sphere->particles()) {
        ASSERT_LE(glm::length(p.position), 3.0f + 1e-4f);
        ASSERT_NEAR(glm::length(p.velocity), 1, 1e-4f);
    }

    // Local space: the particles ride along with the node. World space: they stay put.
    ParticleSystem* local = Burst("Local", 1, 10);
    local->shape = engine::ParticleShape::None;
    local->startSpeed = 0;
    ParticleSystem* world = Burst("World", 1, 10);
    world->shape = engine::ParticleShape::None;
    world->startSpeed = 0;
    world->simulationSpace = engine::ParticleSimulationSpace::World;
    // Moved before emission, so the world-space particle is born at x = 5 and its stored position
    // is already a world position.
    world->node().transform.SetPosition({5, 0, 0});
    Frames(1);
    ASSERT_EQ(world->particleCount(), 1);
    EXPECT_EQ(world->particles()[0].position, Vec3(5, 0, 0));
    // No frame runs after these moves; the difference comes from WorldPosition alone, which
    // applies the node's transform for local particles and leaves world ones as stored.
    local->node().transform.SetPosition({0, 3, 0});
    world->node().transform.SetPosition({9, 0, 0});
    EXPECT_EQ(local->WorldPosition(local->particles()[0]), Vec3(0, 3, 0));
    EXPECT_EQ(world->WorldPosition(world->particles()[0]), Vec3(5, 0, 0));
}

TEST_F(ParticleSystemTest, DrawsRepeatWithTheEngineSeed) {
    auto run = [&] {
        ParticleSystem* ps = Burst("R", 20, 10);
        ps->shape = engine::ParticleShape::Sphere;
        Frames(3);
        std::vector<engine::Particle> out;
        ps->GetParticles(out);
        return out;
    };
    auto a = run();
    // The old engine goes first: assigning directly would build the new one while the old still
    // exists. The particles in a are copies and survive this.
    eng.reset();
    eng = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = dt});
    // The fixture's scene pointer referred to the destroyed engine, and Burst adds its nodes
    // through it.
    scene = &eng->CreateScene("Again", 0);
    auto b = run();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
}

TEST_F(ParticleSystemTest, StopActionsAndRemoval) {
    ParticleSystem* ps = Burst("OneShot", 3, 0.2f);
    ps->stopAction = engine::ParticleStopAction::Destroy;
    // The reference turns false when the node is destroyed, whereas ps would dangle and must not
    // be used after that.
    engine::Ref<engine::Node> node(&ps->node());
    Frames(5);
    EXPECT_TRUE(node);
    // 65 frames in all, past both the 1 s duration and the 0.2 s lifetime.
    Frames(60);
    EXPECT_FALSE(node);  // destroyed once its run ended

    ParticleSystem* removed = Burst("Removed", 3, 5);
    Frames(1);
    size_t before = engine::ParticleSimulator::Current()->systems().size();
    engine::Destroy(removed);
    Frames(1);
    EXPECT_EQ(engine::ParticleSimulator::Current()->systems().size(), before - 1);
}

TEST_F(ParticleSystemTest, LoadsFromContentAndCopiesWithInstantiate) {
    auto roots = engine::SceneLoader::LoadRoots(engine::Json::parse(R"([{"name":"Fx","scripts":[{"type":"ParticleSystem","fields":{
        "looping":false,"duration":2,"rateOverTime":0,"startLifetime":0.5,"drawInCanvas":true,"playOnAwake":false,
        "bursts":[{"time":0,"count":7},{"time":0.5,"count":2,"cycleCount":3,"repeatInterval":0.25}]}}]}])"),
                                                "fx.json", "/roots");
    engine::Node* n = eng->AddToScene(std::move(roots[0]), scene);
    // The checks below run on the copy, so the burst list has to survive both loading and copying.
    // Its second burst is set to fire at 0.5, 0.75 and 1.0 s.
    engine::Node* copy = engine::Instantiate(*n);
    auto* ps = copy->GetScript<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->drawInCanvas);
    ASSERT_EQ(ps->bursts.size(), 2u);
    EXPECT_EQ(ps->bursts[1].cycleCount, 3);
    ps->Play();
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 7);
    Frames(30);  // 0.5 s: the first repeat of the second burst
    EXPECT_EQ(ps->particleCount(), 2);
    Frames(15);  // 0.75 s: the 7 died at 0.5 s, the second repeat added 2
    EXPECT_EQ(ps->particleCount(), 4);
}

}  // namespace
