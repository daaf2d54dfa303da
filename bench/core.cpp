// Frame-loop costs: idle scripts, sleeping routines, instantiation.
#include <benchmark/benchmark.h>

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/routines/Routine.h"

namespace {

// The empty OnUpdate leaves just the engine's own work per hook to be measured; target gives the
// instantiation benchmark a node reference to set.
class Idle : public engine::Script {
    ENGINE_SCRIPT(Idle)
public:
    float speed = 1;
    engine::Ref<engine::Node> target;
    void OnUpdate() override {}
    static void Describe(engine::TypeBuilder<Idle>& t) { t.Field("speed", &Idle::speed).Field("target", &Idle::target); }
};
ENGINE_REGISTER_SCRIPT(Idle)

// A script with fields and no per-frame hook, like most of a scene's.
class Inert : public engine::Script {
    ENGINE_SCRIPT(Inert)
public:
    float speed = 1;
    static void Describe(engine::TypeBuilder<Inert>& t) { t.Field("speed", &Inert::speed); }
};
ENGINE_REGISTER_SCRIPT(Inert)

engine::EngineSettings Fixed() { return {.fixedFrameTime = 1.0 / 60.0}; }

// Root and 999 children make 1,000 nodes, the first 200 children with an Idle each.
void BM_FrameIdleScripts(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine e(Fixed());
    e.CreateScene("Bench");
    auto root = std::make_unique<engine::Node>("Root");
    for (int i = 0; i < 999; ++i) {
        engine::Node* n = root->CreateChild("N" + std::to_string(i));
        if (i < 200) n->AddScript<Idle>();
    }
    e.AddToScene(std::move(root));
    // Frames run before the benchmark loop are not timed, so first-frame work stays out of the
    // result.
    e.RunFrames(2);
    for (auto _ : state) e.RunFrame();
}
BENCHMARK(BM_FrameIdleScripts)->Unit(benchmark::kMicrosecond);

// The same 1,000 nodes and 200 scripts, of which 20 have an update hook (target: at most 1 us).
void BM_FrameFewUpdateHooks(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine e(Fixed());
    e.CreateScene("Bench");
    auto root = std::make_unique<engine::Node>("Root");
    for (int i = 0; i < 999; ++i) {
        engine::Node* n = root->CreateChild("N" + std::to_string(i));
        // i = 0, 10, ... 190 get Idle, 20 scripts in all; the other 180 below 200 get Inert.
        if (i < 200 && i % 10 == 0) n->AddScript<Idle>();
        else if (i < 200) n->AddScript<Inert>();
    }
    e.AddToScene(std::move(root));
    e.RunFrames(2);
    for (auto _ : state) e.RunFrame();
}
BENCHMARK(BM_FrameFewUpdateHooks)->Unit(benchmark::kMicrosecond);

engine::Routine Sleep(float s) { co_await engine::WaitSeconds(s); }

void BM_FrameWithSleepingRoutines(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine e(Fixed());
    e.CreateScene("Bench");
    engine::Node* n = e.AddToScene(std::make_unique<engine::Node>("Owner"));
    auto* owner = n->AddScript<Idle>();
    // 1e6 seconds is 60 million frames of 1/60 s, long enough to keep these routines asleep while
    // frames are measured.
    for (int64_t i = 0; i < state.range(0); ++i) engine::StartRoutine(*owner, Sleep(1e6f));
    e.RunFrames(2);
    for (auto _ : state) e.RunFrame();
    state.SetLabel(std::to_string(state.range(0)) + " sleeping");
}
// The run with 0 is the baseline: what the run with 100,000 adds to it is the cost of the
// sleepers.
BENCHMARK(BM_FrameWithSleepingRoutines)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_WakeRoutines(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine e(Fixed());
    e.CreateScene("Bench");
    engine::Node* n = e.AddToScene(std::make_unique<engine::Node>("Owner"));
    auto* owner = n->AddScript<Idle>();
    // These sleep on in the background, so the k short waits are handled among 100,000 long ones.
    for (int i = 0; i < 100000; ++i) engine::StartRoutine(*owner, Sleep(1e6f));
    const int64_t k = state.range(0);
    for (auto _ : state) {
        // Starting the k routines is kept off the clock; only the frame that follows is timed.
        state.PauseTiming();
        for (int64_t i = 0; i < k; ++i) engine::StartRoutine(*owner, Sleep(0));
        state.ResumeTiming();
        e.RunFrame();
    }
    state.SetComplexityN(k);
}
BENCHMARK(BM_WakeRoutines)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Instantiate200Nodes100Scripts(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine e(Fixed());
    e.CreateScene("Bench");
    // A sceneless template, as content loads them.
    auto tpl = std::make_unique<engine::Node>("Tpl");
    engine::Node* prev = tpl.get();
    for (int i = 0; i < 199; ++i) {
        // Every tenth child hangs from the template root and the next nine chain below it: C0 to
        // C9, C10 to C19, and so on to C190 to C198. With the root that makes 200 nodes.
        engine::Node* c = (i % 10 == 0 ? tpl.get() : prev)->CreateChild("C" + std::to_string(i));
        // The target is the node made just before: C1 points to its parent C0, C10 to C9 in the
        // neighbouring chain, and C0 to the template root.
        if (i < 100) c->AddScript<Idle>()->target = engine::Ref<engine::Node>(prev);
        prev = c;
    }
    std::vector<engine::Node*> made;
    for (auto _ : state) {
        made.push_back(e.Instantiate(*tpl));
        // Copies are destroyed 64 at a time with the clock paused, so they do not pile up with the
        // iteration count and their removal is not measured.
        if (made.size() == 64) {
            state.PauseTiming();
            for (auto* m : made) e.Destroy(m);
            e.RunFrame();
            made.clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Instantiate200Nodes100Scripts)->Unit(benchmark::kMicrosecond);

}  // namespace

// Expands to the program's main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();
