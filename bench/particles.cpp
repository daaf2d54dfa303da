// Particle simulation: 10,000 live particles stepped once per frame.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/fx/ParticleSimulator.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/core/Log.h"

namespace {

// Ten systems of 1,000 long-lived particles with gravity; only the animation step is timed.
void BM_SimulateParticles(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine e(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0});
    e.CreateScene("Bench");
    std::vector<engine::ParticleSystem*> systems;
    for (int s = 0; s < 10; ++s) {
        engine::Node* n = e.AddToScene(std::make_unique<engine::Node>("Fx" + std::to_string(s)));
        auto* ps = n->AddScript<engine::ParticleSystem>();
        ps->maxParticles = 1000;
        ps->rateOverTime = 0;
        ps->startLifetime = 1e6f;
        ps->gravityModifier = 1;
        ps->shape = engine::ParticleShape::Sphere;
        ps->Emit(1000);
        systems.push_back(ps);
    }
    e.RunFrame();  // a frame sets the step the simulator reads (1/60 s)
    engine::ParticleSimulator* sim = engine::ParticleSimulator::Current();
    for (auto _ : state) sim->RunPhase(engine::Phase::Animation);
    int live = 0;
    for (auto* ps : systems) live += ps->particleCount();
    state.counters["live"] = live;
}
BENCHMARK(BM_SimulateParticles)->Unit(benchmark::kMicrosecond);

// One system at its cap while particles die and are born each frame (emission included).
void BM_SimulateParticlesWithTurnover(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine e(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0});
    e.CreateScene("Bench");
    engine::Node* n = e.AddToScene(std::make_unique<engine::Node>("Fx"));
    auto* ps = n->AddScript<engine::ParticleSystem>();
    ps->maxParticles = 10000;
    ps->startLifetime = 1;
    ps->rateOverTime = 10000;
    ps->gravityModifier = 1;
    for (int i = 0; i < 90; ++i) e.RunFrame();
    engine::ParticleSimulator* sim = engine::ParticleSimulator::Current();
    for (auto _ : state) sim->RunPhase(engine::Phase::Animation);
    state.counters["live"] = ps->particleCount();
}
BENCHMARK(BM_SimulateParticlesWithTurnover)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
