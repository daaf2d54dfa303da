// Ray casts: against 1,000 box colliders, and against one mesh collider of 20,000 triangles.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/core/Log.h"

namespace {

// Times Physics::Raycast against still boxes, against boxes that all move before each cast, and
// against one large mesh. Each benchmark builds its scene in its own engine and seeds the shared
// random generator with a fixed number, so layout and rays repeat between runs. The still scenes
// prepare 256 rays and fire one before the loop, which keeps first-use building out of the timing.
// They also report the share of rays that hit, since a miss can cost a different amount from a
// hit.
engine::EngineSettings Fixed() { return {.fixedFrameTime = 1.0 / 60.0}; }

// 1,000 boxes of assorted sizes and turns scattered through a 60 x 60 x 60 volume, and rays
// from a camera-like point towards random boxes (so most rays hit something).
void BM_RaycastBoxes(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine e(Fixed());
    e.CreateScene("Bench");
    engine::Random::InitState(7);
    auto root = std::make_unique<engine::Node>("Root");
    std::vector<engine::Vec3> centres;
    for (int i = 0; i < 1000; ++i) {
        engine::Node* n = root->CreateChild("Box" + std::to_string(i));
        // With rays starting at z = -10, the box centres lie 30 to 90 units ahead in z.
        engine::Vec3 p{engine::Random::Range(-30.0f, 30.0f), engine::Random::Range(-30.0f, 30.0f), engine::Random::Range(20.0f, 80.0f)};
        n->transform.SetLocalPosition(p);
        n->transform.SetLocalRotation(engine::Random::rotationUniform());
        n->transform.SetLocalScale(engine::Vec3(engine::Random::Range(0.5f, 2.0f)));
        n->AddScript<engine::BoxCollider>();
        centres.push_back(p);
    }
    e.AddToScene(std::move(root));
    std::vector<engine::Ray> rays;
    for (int i = 0; i < 256; ++i) {
        // The index has to stay below 1,000, so this relies on the integer Range leaving out its
        // upper end.
        engine::Vec3 target = centres[static_cast<size_t>(engine::Random::Range(0, 1000))];
        // The direction is the unnormalised offset to a box centre. Another box may stand in the
        // way, which still counts as a hit.
        rays.emplace_back(engine::Vec3(0, 0, -10), target - engine::Vec3(0, 0, -10));
    }
    engine::Physics::Raycast(rays[0]);  // builds the tree
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // The mask works as a remainder because 256 is a power of two: query 256 uses ray 0 again.
        // A different number of rays needs a different mask.
        auto h = engine::Physics::Raycast(rays[i++ & 255]);
        hits += h.has_value();
        benchmark::DoNotOptimize(h);
    }
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastBoxes)->Unit(benchmark::kMicrosecond);

// The same scene while every box moves each query: the cost of refreshing cached bounds.
void BM_RaycastBoxesAllMoving(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine e(Fixed());
    e.CreateScene("Bench");
    engine::Random::InitState(7);
    auto root = std::make_unique<engine::Node>("Root");
    std::vector<engine::Node*> nodes;
    for (int i = 0; i < 1000; ++i) {
        engine::Node* n = root->CreateChild("Box" + std::to_string(i));
        // Turn and scale stay at their defaults and draw no random numbers, so despite the equal
        // seed the positions differ from the still scene after the first box.
        n->transform.SetLocalPosition(
            {engine::Random::Range(-30.0f, 30.0f), engine::Random::Range(-30.0f, 30.0f), engine::Random::Range(20.0f, 80.0f)});
        n->AddScript<engine::BoxCollider>();
        nodes.push_back(n);
    }
    // Only ownership moves to the scene. The nodes stay where they are in memory, so the collected
    // pointers remain valid.
    e.AddToScene(std::move(root));
    float t = 0;
    for (auto _ : state) {
        t += 0.01f;
        // All boxes shift by the same small step in y. The steps add up to about 1 - cos(t), so
        // the boxes swing between 0 and 2 units above their start and do not drift away.
        for (engine::Node* n : nodes) n->transform.SetLocalPosition(n->transform.localPosition() + engine::Vec3(0, std::sin(t) * 0.01f, 0));
        auto h = engine::Physics::Raycast(engine::Ray({0, 0, -10}, {0.1f, 0.05f, 1}));
        benchmark::DoNotOptimize(h);
    }
    state.SetLabel("includes moving 1,000 nodes");
}
BENCHMARK(BM_RaycastBoxesAllMoving)->Unit(benchmark::kMicrosecond);

// A 100 x 100 grid of quads (20,000 triangles) with a gentle height field, turned and scaled.
void BM_RaycastMesh(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine e(Fixed());
    e.CreateScene("Bench");
    const int n = 100;
    std::vector<engine::Vec3> v;
    std::vector<engine::Vec2> uv;
    std::vector<uint32_t> tris;
    // A row of 100 quads needs 101 vertices, hence the inclusive bounds and 10,201 vertices in
    // all.
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) {
            float fx = static_cast<float>(x) / n, fy = static_cast<float>(y) / n;
            v.push_back({fx - 0.5f, fy - 0.5f, 0.05f * std::sin(fx * 20) * std::cos(fy * 17)});
            uv.push_back({fx, fy});
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The row stride is 101, the vertex count of a row. For x = 2, y = 1 the corner is
            // 103, giving triangles (103, 104, 205) and (103, 205, 204), which share a diagonal
            // and wind the same way.
            uint32_t i = static_cast<uint32_t>(y * (n + 1) + x), up = static_cast<uint32_t>(n + 1);
            tris.insert(tris.end(), {i, i + 1, i + up + 1, i, i + up + 1, i + up});
        }
    engine::Node* node = e.AddToScene(std::make_unique<engine::Node>("Surface"));
    node->transform.SetLocalPosition({0, 0, 10});
    node->transform.SetLocalScale({8, 8, 8});
    node->transform.SetLocalEulerAngles({10, 20, 0});
    auto* mc = node->AddScript<engine::MeshCollider>();
    mc->SetMesh(v, tris, uv);
    engine::Random::InitState(3);
    std::vector<engine::Ray> rays;
    for (int i = 0; i < 256; ++i) {
        // Needs the transform set above. Local targets stay within 0.45 of the centre while the
        // surface reaches 0.5, which keeps the aim away from the border.
        engine::Vec3 target =
            node->transform.TransformPoint({engine::Random::Range(-0.45f, 0.45f), engine::Random::Range(-0.45f, 0.45f), 0});
        rays.emplace_back(engine::Vec3(0, 0, -5), target - engine::Vec3(0, 0, -5));
    }
    engine::Physics::Raycast(rays[0]);
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // The surface lies around 15 units from the ray origin, well inside the limit of 200.
        // Looking up the layer names is part of the timed work.
        auto h = engine::Physics::Raycast(rays[i++ & 255], 200, engine::LayerMask::GetMask("Default", "TransparentFX"));
        hits += h.has_value();
        benchmark::DoNotOptimize(h);
    }
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.SetLabel(std::to_string(mc->sharedMesh()->triangleCount()) + " triangles");
}
BENCHMARK(BM_RaycastMesh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
