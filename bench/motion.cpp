// Motion utilities and the template pool: the move system's frame with many requests, the
// waypoint graph's next-hop table and fewest-hop routes, and pool hand-outs against Instantiate.
#include <benchmark/benchmark.h>

#include <random>

#include "AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Log.h"
#include "game/motion/IndependedMoveSystem.h"
#include "game/motion/PathFinder.h"
#include "game/motion/PathFindingPoint.h"
#include "game/motion/WayLink.h"
#include "game/motion/WayPoint.h"
#include "game/motion/WayPointSystem.h"
#include "game/pool/PoolModule.h"

namespace {

using engine::Vec3;

// Times the move system, the waypoint graph and the template pool, each inside its own engine with
// a fixed 1/60 s step, so the simulated time per frame does not depend on the machine. Setup
// happens before the loop over state and stays out of the measured time. The move benchmarks run
// whole engine frames, to be compared with a frame that has only idle nodes. The graph benchmarks
// share the Graph fixture and call the scripts directly. The pool benchmarks warm the pool with
// one returned clone and clear its static state before their engine is destroyed.
engine::EngineSettings Fixed() { return {.fixedFrameTime = 1.0 / 60.0}; }

// 10,000 requests on root nodes that never finish: mode 0 world moves, 1 a mix of all six kinds,
// 2 + k only kind k (0 move, 1 rotate, 2 local move, 3 local rotate, 4 repeating walk, 5 path).
void BM_MoveSystemFrame(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine e(Fixed());
    e.CreateScene("Bench");
    auto* moves = e.AddToScene(std::make_unique<engine::Node>("Moves"))->AddScript<IndependedMoveSystem>();
    const int n = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    std::vector<engine::Node*> nodes;
    for (int i = 0; i < n; ++i) nodes.push_back(e.AddToScene(std::make_unique<engine::Node>("N" + std::to_string(i))));
    // Each node starts 60 units in z from the target computed below, so there is a real distance
    // to cover: node 250 starts at (50, 0, 62) and is sent to (50, 0, 2).
    for (int i = 0; i < n; ++i)
        nodes[static_cast<size_t>(i)]->transform.SetPosition(Vec3(static_cast<float>(i % 100), 0, static_cast<float>(i / 100) + 60));
    for (int i = 0; i < n; ++i) {
        engine::Node* t = nodes[static_cast<size_t>(i)];
        const Vec3 to(static_cast<float>(i % 100), 0, static_cast<float>(i / 100));
        // Modes 0 and 2 both end in case 0, and mode 7 in case 5. Mode 1 deals the kinds out in
        // turn, so 10,000 nodes give 1,667 requests for each of kinds 0 to 3 and 1,666 for kinds 4
        // and 5.
        switch (mode == 1 ? i % 6 : mode >= 2 ? mode - 2 : 0) {
            case 0:
                // The flag alternates between nodes in modes 0 and 2, but in mode 1 this case sees
                // only multiples of 6, so it is true there each time.
                moves->Move(t, to, 1e6f, i % 2 == 0, [] {});
                break;
            case 1:
                moves->Rotate(t, engine::math::FromEuler(Vec3(0, 90, 0)), 1e6f, true);
                break;
            case 2:
                moves->MoveLocal(t, to, 1e6f, false);
                break;
            case 3:
                moves->LocalRotate(t, engine::math::FromEuler(Vec3(0, 45, 0)), 1e6f, false);
                break;
            case 4:
                moves->DoRepeativeMove(t, {Vec3(0, 0, 0), to, Vec3(0, 0, 50)}, 1e5f, {2e5f, 2e5f}, true, true, 5);
                break;
            case 5: {
                std::vector<engine::Ref<engine::Node>> path{nodes[0]};
                moves->GoPath(t, path, 1e-4f, 1, false, true);
                break;
            }
        }
    }
    // Lets first-frame work finish before the allocation count is read, so the average describes
    // settled frames.
    e.RunFrames(3);
    const long before = g_allocations.load();
    uint64_t frames = 0;
    for (auto _ : state) {
        e.RunFrame();
        ++frames;
    }
    // This is the average over the whole engine frame, not the move system alone.
    state.counters["allocs/frame"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
    state.counters["requests"] = static_cast<double>(moves->RequestCount());
}
BENCHMARK(BM_MoveSystemFrame)->ArgsProduct({{10000}, {0, 1, 2, 3, 4, 5, 6, 7}})->Unit(benchmark::kMicrosecond);

// The same frame without the move system: what the engine costs around it.
void BM_EmptyFrameWithNodes(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine e(Fixed());
    e.CreateScene("Bench");
    // The node count matches the move benchmark, so the difference between the two results is
    // roughly the price of the requests.
    for (int i = 0; i < 10000; ++i) e.AddToScene(std::make_unique<engine::Node>("N"));
    e.RunFrames(3);
    for (auto _ : state) e.RunFrame();
}
BENCHMARK(BM_EmptyFrameWithNodes)->Unit(benchmark::kMicrosecond);

// A jittered grid of points, each linked to its right, lower and lower-right neighbour and,
// for every third point, lower-left: about three links per point.
struct Graph {
    // Declared first, so it is destroyed last. The pointers below refer to scripts on nodes handed
    // to this engine's scene and must not be used after it is gone.
    engine::Engine e{Fixed()};
    WayPointSystem* system = nullptr;
    PathFinder* finder = nullptr;
    std::vector<WayPoint*> points;
    explicit Graph(int count) {
        engine::Log::SetConsole(false);
        e.CreateScene("Bench");
        system = e.AddToScene(std::make_unique<engine::Node>("Ways"))->AddScript<WayPointSystem>();
        finder = e.AddToScene(std::make_unique<engine::Node>("Finder"))->AddScript<PathFinder>();
        // The fixed seed repeats the layout from run to run. Points sit 1 apart and move by at
        // most 0.3, so neighbours in a row keep at least about 0.4 between them.
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
        // Rounded up so that every point fits: 200 points give a side of 15, which is 13 full rows
        // and a last row of 5.
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        for (int i = 0; i < count; ++i) {
            engine::Node* n = e.AddToScene(std::make_unique<engine::Node>("P" + std::to_string(i)));
            n->transform.SetPosition(Vec3(static_cast<float>(i % side) + jitter(rng), 0, static_cast<float>(i / side) + jitter(rng)));
            n->AddScript<PathFindingPoint>();
            points.push_back(n->AddScript<WayPoint>());
        }
        auto link = [&](int a, int b) {
            // Drops links that would leave a partly filled grid: with 200 points and a side of 15,
            // point 190 has no lower neighbour because 205 does not exist.
            if (a >= 0 && b >= 0 && a < count && b < count)
                if (WayLink* l = system->AddLink(points[static_cast<size_t>(a)], points[static_cast<size_t>(b)])) l->Build();
        };
        for (int i = 0; i < count; ++i) {
            // Skips the last column, where i + 1 is the first point of the next row: with a side
            // of 15, point 14 must not link to 15.
            if ((i + 1) % side != 0) link(i, i + 1);
            link(i, i + side);
            if ((i + 1) % side != 0) link(i, i + side + 1);
            // Skips the first column, where i + side - 1 wraps to the far end of the same row:
            // with a side of 15, point 15 would link to 29.
            if (i % 3 == 0 && i % side != 0) link(i, i + side - 1);
        }
    }
};

void BM_BuildPath(benchmark::State& state) {
    Graph g(static_cast<int>(state.range(0)));
    // The same graph is built again in each pass, so passes after the first start from a system
    // that has already been built once.
    for (auto _ : state) g.system->BuildPath();
    state.counters["points"] = static_cast<double>(g.points.size());
    state.counters["links"] = static_cast<double>(g.system->wayLinks.size());
    state.counters["entries"] = static_cast<double>(g.system->pathMap.size());
}
BENCHMARK(BM_BuildPath)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
// A fixed single pass stops the library from repeating this much larger build to fill its minimum
// running time.
BENCHMARK(BM_BuildPath)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Corner to corner of the 1,000-point graph: the longest fewest-hop route it has.
void BM_FewestHopRoute(benchmark::State& state) {
    Graph g(1000);
    g.finder->InitPathPointsFromWaypointSystem();
    PathFindingPoint* a = g.points.front()->node().GetScript<PathFindingPoint>();
    PathFindingPoint* b = g.points.back()->node().GetScript<PathFindingPoint>();
    std::vector<engine::Ref<PathFindingPoint>> route;
    // Clearing a vector keeps its capacity, so routes of up to 256 points cause no growth of this
    // vector inside the timed loop.
    route.reserve(256);
    for (auto _ : state) {
        route.clear();
        g.finder->BuildPath(a, b, route);
        benchmark::DoNotOptimize(route.data());
    }
    state.counters["hops"] = static_cast<double>(route.size() - 1);
}
BENCHMARK(BM_FewestHopRoute)->Unit(benchmark::kMicrosecond);

// A template of a crate with a lid, a label and two handles.
std::unique_ptr<engine::Node> Crate() {
    auto crate = std::make_unique<engine::Node>("Crate");
    // CreateChild returns the new child, so the label hangs under the lid and the template has
    // five nodes in three levels.
    crate->CreateChild("Lid")->CreateChild("Label");
    crate->CreateChild("HandleL");
    crate->CreateChild("HandleR");
    return crate;
}

void BM_PoolGetWaiting(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine e(Fixed());
    e.CreateScene("Bench");
    auto crate = Crate();
    PoolModule::RegisterTemplate(crate.get());
    engine::Node* n = PoolModule::Get("Crate");
    // Leaves one clone waiting, so the first timed Get is served like the later ones.
    PoolModule::Pool(n);
    for (auto _ : state) {
        engine::Node* got = PoolModule::Get("Crate(Clone)");
        benchmark::DoNotOptimize(got);
        // The clone has to go back in each pass, or the next Get would find none waiting. Pausing
        // hides that step, but the pause calls have a cost of their own that shows at nanosecond
        // scale.
        state.PauseTiming();
        PoolModule::Pool(got);
        state.ResumeTiming();
    }
    // The pool is static and outlives this function, so it is cleared while the engine and the
    // template still exist.
    PoolModule::Reset();
}
BENCHMARK(BM_PoolGetWaiting)->Unit(benchmark::kNanosecond);

// Hand-out and give-back together, without the timer pauses.
void BM_PoolGetAndGiveBack(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine e(Fixed());
    e.CreateScene("Bench");
    auto crate = Crate();
    PoolModule::RegisterTemplate(crate.get());
    PoolModule::Pool(PoolModule::Get("Crate"));
    for (auto _ : state) PoolModule::Pool(PoolModule::Get("Crate(Clone)"));
    PoolModule::Reset();
}
BENCHMARK(BM_PoolGetAndGiveBack)->Unit(benchmark::kNanosecond);

void BM_InstantiateTemplate(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine e(Fixed());
    e.CreateScene("Bench");
    auto crate = Crate();
    int made = 0;
    for (auto _ : state) {
        engine::Node* n = engine::Instantiate(*crate);
        benchmark::DoNotOptimize(n);
        // The frame runs before the current clone is destroyed: at 1,000 it follows the
        // destruction of clones 1 to 999, and clone 1,000 is left for the frame at 2,000.
        if (++made % 1000 == 0) {
            state.PauseTiming();
            e.RunFrame();  // let destructions keep the scene small
            state.ResumeTiming();
        }
        engine::Destroy(n);
    }
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
