// Character rig hot paths on a release build. Targets:
//  - the skeleton follow step for a 60-bone pair: at most 5 us per physics step;
//  - skinning the shipped humanoid (about 3,000 vertices, 4 weights each): at most 50 us a frame;
//  - importing the shipped humanoid: at most 20 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/content/AssetDatabase.h"
#include "engine/content/NodeTemplate.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/import/GltfImporter.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tools/rig/QAnimator.h"

namespace {

// Each benchmark calls this before it builds its Engine. The asset root is set from the source
// directory, so a name such as "models/humanoid.gltf" resolves whatever the working directory is.
void Content() {
    engine::Log::SetConsole(false);
    engine::AssetDatabase::SetRoot(std::string(TAPSTORY_SOURCE_DIR) + "/content");
}

// Four chains of 15 bones below a root: 60 bones a side.
engine::Node* Skeleton(engine::Engine& eng, const std::string& name) {
    // The scene takes ownership, so callers hold only a plain pointer.
    engine::Node* root = eng.AddToScene(std::make_unique<engine::Node>(name));
    for (int c = 0; c < 4; ++c) {
        engine::Node* n = root;
        for (int b = 0; b < 15; ++b) {
            // Stepping n down to the new child makes a chain, not 15 siblings. Both skeletons get
            // the same names, "Bone0_0" to "Bone3_14".
            n = n->CreateChild("Bone" + std::to_string(c) + "_" + std::to_string(b));
            // Offsets are local and add up along the chain: chain 3 leans 0.15 a bone, so its last
            // bone sits 2.25 across and 1.5 up from the root.
            n->transform.SetLocalPosition(engine::Vec3(0.05f * static_cast<float>(c), 0.1f, 0));
        }
    }
    return root;
}

void BM_FollowStep60Bones(benchmark::State& state) {
    Content();
    engine::Engine eng(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0});
    eng.CreateScene("Bench", 0);
    engine::Node* invisible = Skeleton(eng, "Invisible");
    engine::Node* visible = Skeleton(eng, "Visible");
    auto* q = eng.AddToScene(std::make_unique<engine::Node>("Rig"))->AddScript<QAnimator>();
    q->invisibleRoot = engine::Ref<engine::Node>(invisible);
    q->visibleRoot = engine::Ref<engine::Node>(visible);
    q->Init();
    // 4 chains of 15 give 60, so the root must not be among the controllable bones. A failed pair
    // reports an error instead of timing an empty follow.
    if (!q->isInited || q->controllableBones.size() != 60) state.SkipWithError("the pair did not init");
    // Mode 0 leaves both flags off, 1 turns on the weight alone, and 2 turns on the weight and its
    // distance-based form.
    q->isUseWeight = state.range(0) != 0;
    q->isUseWeightDistanceBased = state.range(0) == 2;
    q->weight = 0.5f;
    q->weightCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
    // The animated side moves every step, as a playing clip would move it.
    engine::Node* first = invisible->GetChild(0);
    float angle = 0;
    for (auto _ : state) {
        angle += 1;
        // Turning the top bone of chain 0 moves the 14 bones below it in world space too.
        first->transform.SetLocalEulerAngles(engine::Vec3(0, 0, angle));
        q->Follow();
        benchmark::DoNotOptimize(visible->GetChild(0)->transform.position());
    }
    state.counters["bones"] = 60;
}
BENCHMARK(BM_FollowStep60Bones)->Arg(0)->Arg(1)->Arg(2)->ArgName("mode(copy,weight,distance)")->Unit(benchmark::kMicrosecond);

void BM_SkinHumanoid(benchmark::State& state) {
    Content();
    engine::Engine eng(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0});
    eng.CreateScene("Bench", 0);
    auto* tpl = engine::AssetDatabase::Current().Load<engine::NodeTemplate>("models/humanoid.gltf");
    engine::Node* fig = eng.Instantiate(*tpl->root());
    auto skins = fig->GetScriptsInChildren<engine::SkinnedMeshRenderer>(true);
    size_t vertices = 0;
    // Summed before timing starts, so the counter shows the mesh size without adding to the
    // measured cost.
    for (auto* s : skins) vertices += s->sharedMesh->vertices.size();
    engine::Node* arm = fig->Find("Hips/Spine/Chest/ShoulderR/UpperArmR");
    float angle = 0;
    for (auto _ : state) {
        angle += 1;
        // The arm turns further each frame, so Skin works from a new pose each time.
        arm->transform.SetLocalEulerAngles(engine::Vec3(0, 0, -angle));
        for (auto* s : skins) benchmark::DoNotOptimize(s->Skin());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_SkinHumanoid)->Unit(benchmark::kMicrosecond);

void BM_ImportHumanoid(benchmark::State& state) {
    Content();
    engine::Engine eng(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0});
    // Calls the importer itself, where BM_SkinHumanoid goes through the asset database, so each
    // iteration times an import.
    for (auto _ : state) benchmark::DoNotOptimize(engine::GltfImporter::Import("models/humanoid.gltf"));
}
BENCHMARK(BM_ImportHumanoid)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
