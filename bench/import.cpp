// glTF import and imported clips on a release build:
//  - importing the shipped humanoid (about 3,000 vertices, 19 bones, three clips);
//  - importing a generated tube of 20,480 skinned vertices on a 32-bone chain with a clip;
//  - one step of an imported clip (the clip player sampling every animated bone), reported per bone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/anim/Animation.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/NodeTemplate.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/import/GltfImporter.h"
#include "support/GltfBuilder.h"

namespace {

// Measures glTF import and the playing of imported clips, using a model file and a tube generated
// in memory. The tube's bytes are built once and shared by the import benchmark and the clip
// benchmark. Each benchmark first sets the content root and then creates an engine. The clip
// benchmarks go through one template that imports, instantiates and starts the clip before timing
// only the player's updates. The constants fix the tube at 64 rings of 320 vertices, 20,480 in
// all.
constexpr int kBones = 32, kRings = 64, kAround = 320;

void Content() {
    engine::Log::SetConsole(false);
    engine::AssetDatabase::SetRoot(std::string(TAPSTORY_SOURCE_DIR) + "/content");
}

// A tube along +Y bent by a chain of bones, each vertex weighted between its two nearest bones,
// and a clip that sways every bone (31 rotation keys each).
const std::vector<unsigned char>& Tube() {
    // The lambda runs once, on the first call; later calls return the same bytes. Callers fetch
    // them outside their timed loops, so generation is never measured.
    static const std::vector<unsigned char> glb = [] {
        testing_support::GltfBuilder b;
        std::vector<float> pos, weights;
        std::vector<uint16_t> joints, idx;
        const float height = 4.0f;
        for (int r = 0; r < kRings; ++r) {
            const float y = height * static_cast<float>(r) / (kRings - 1);
            // The height expressed in bones: ring 0 gives 0, ring 63 gives 31, and ring 1 gives
            // about 0.49, which splits its weight 0.51 to bone 0 and 0.49 to bone 1.
            const float along = y / height * (kBones - 1);
            // The top ring lands on 31, whose upper neighbour would be a bone 32 that does not
            // exist. Clamping to 30 leaves f = 1, so that ring follows bone 31 entirely.
            const int j = std::min(static_cast<int>(along), kBones - 2);
            const float f = along - static_cast<float>(j);
            for (int a = 0; a < kAround; ++a) {
                const float t = 6.2831853f * static_cast<float>(a) / kAround;
                pos.insert(pos.end(), {0.3f * std::cos(t), y, 0.3f * std::sin(t)});
                // Four slots per vertex, of which the last two are padding with zero weight. The
                // two used weights add up to 1.
                joints.insert(joints.end(), {static_cast<uint16_t>(j), static_cast<uint16_t>(j + 1), 0, 0});
                weights.insert(weights.end(), {1 - f, f, 0, 0});
            }
        }
        for (int r = 0; r + 1 < kRings; ++r)
            for (int a = 0; a < kAround; ++a) {
                // The modulo joins the last vertex of a ring to its first: for a = 319 the
                // neighbour is vertex 0 of the same ring, so no seam vertices are needed.
                const int i0 = r * kAround + a, i1 = r * kAround + (a + 1) % kAround;
                // Two triangles per quad. The largest index is 63 * 320 + 319 = 20,479, which fits
                // 16 bits; beyond 65,536 vertices these casts would wrap.
                idx.insert(idx.end(), {static_cast<uint16_t>(i0), static_cast<uint16_t>(i0 + kAround), static_cast<uint16_t>(i1),
                                       static_cast<uint16_t>(i1), static_cast<uint16_t>(i0 + kAround), static_cast<uint16_t>(i1 + kAround)});
            }
        std::vector<float> inverseBinds;
        std::vector<int> boneNodes;
        for (int j = 0; j < kBones; ++j) {
            const float y = height * static_cast<float>(j) / (kBones - 1);
            // Column-major, so the translation is in the last four numbers. It undoes the bone's
            // rest height, which leaves the vertices in place in the rest pose.
            inverseBinds.insert(inverseBinds.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -y, 0, 1});
            boneNodes.push_back(static_cast<int>(b.doc["nodes"].size()));
            // Translations are relative to the parent: bone 0 sits at the origin and each later
            // one 4 / 31 higher, adding up to the heights used in the inverse bind matrices.
            engine::Json node = {{"name", "Bone" + std::to_string(j)}, {"translation", {0, j ? height / (kBones - 1) : 0, 0}}};
            // Names the next bone before it exists, so the bones must take consecutive node
            // indices; adding another node inside this loop would break the chain.
            if (j + 1 < kBones) node["children"] = {boneNodes.back() + 1};
            b.Node(node);
        }
        const int indices = b.UShorts(idx, "SCALAR");
        b.doc["accessors"][indices]["componentType"] = 5123;
        b.doc["meshes"] = engine::Json::array({{{"name", "Tube"},
                                                {"primitives", engine::Json::array({{{"attributes",
                                                                                      {{"POSITION", b.Floats(pos, "VEC3")},
                                                                                       {"JOINTS_0", b.UShorts(joints, "VEC4")},
                                                                                       {"WEIGHTS_0", b.Floats(weights, "VEC4")}}},
                                                                                     {"indices", indices}}})}}});
        b.doc["skins"] = engine::Json::array({{{"joints", boneNodes}, {"inverseBindMatrices", b.Floats(inverseBinds, "MAT4")}}});
        const int body = b.Node({{"name", "Body"}, {"mesh", 0}, {"skin", 0}});
        // Only the first bone is listed, because the others hang below it. The skinned body is its
        // sibling under the Tube root.
        b.Scene({b.Node({{"name", "Tube"}, {"children", {boneNodes[0], body}}})});
        std::vector<float> times, rot;
        // 31 keys from 0 to 1 second, both ends included. All 32 channels share this one time
        // accessor.
        for (int k = 0; k <= 30; ++k) times.push_back(static_cast<float>(k) / 30.0f);
        const int input = b.Floats(times, "SCALAR");
        for (int j = 0; j < kBones; ++j) {
            rot.clear();
            for (int k = 0; k <= 30; ++k) {
                // Half the angle, as a quaternion needs, with a swing of at most 0.35 radians
                // about Z. Each bone is shifted by 0.03 of a cycle from the one before, and keys 0
                // and 30 are a full cycle apart, so the loop closes without a jump.
                const float half = 0.5f * 0.35f * std::sin(6.2831853f * (static_cast<float>(k) / 30.0f + 0.03f * static_cast<float>(j)));
                rot.insert(rot.end(), {0, 0, std::sin(half), std::cos(half)});
            }
            b.Channel("Sway", boneNodes[static_cast<size_t>(j)], "rotation", input, b.Floats(rot, "VEC4"));
        }
        return b.Glb();
    }();
    return glb;
}

void BM_ImportHumanoid(benchmark::State& state) {
    Content();
    engine::Engine eng(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0});
    for (auto _ : state) benchmark::DoNotOptimize(engine::GltfImporter::Import("models/humanoid.gltf"));
}
BENCHMARK(BM_ImportHumanoid)->Unit(benchmark::kMillisecond);

void BM_ImportSkinnedTube20k(benchmark::State& state) {
    Content();
    engine::Engine eng(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0});
    const auto& bytes = Tube();
    for (auto _ : state) benchmark::DoNotOptimize(engine::GltfImporter::ImportBytes("models/tube.glb", bytes));
    state.counters["vertices"] = kRings * kAround;
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ImportSkinnedTube20k)->Unit(benchmark::kMillisecond);

// One clip-player step of `clip` on a copy of `model`; the counter is the cost per animated bone.
template <typename Import>
void ClipStep(benchmark::State& state, Import import, const char* clip, int bones) {
    Content();
    engine::Engine eng(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0});
    eng.CreateScene("Bench", 0);
    // The import comes in as a callable so that it runs here, after the content root is set and
    // the engine exists, and outside the timing.
    auto* model = engine::AssetDatabase::Current().Adopt(import());
    engine::Node* fig = eng.Instantiate(*model->root());
    auto* player = fig->GetScript<engine::Animation>();
    if (!player || !player->Play(clip)) {
        state.SkipWithError("the clip does not play");
        return;
    }
    (*player)[clip]->wrapMode = engine::WrapMode::Loop;
    // Calls the player directly instead of running frames, so only the clip step is timed. Looping
    // matters: the one-second Sway clip would otherwise reach its end after 60 steps.
    for (auto _ : state) player->Update(1.0f / 60.0f);
    state.counters["bones"] = bones;
    // The flags turn the count into time per bone: 32 bones stepped in 3.2 us report 0.1 us. The
    // count comes from the caller and is not checked against the clip.
    state.counters["per_bone"] = benchmark::Counter(bones, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ClipStepHumanoidWave(benchmark::State& state) {
    ClipStep(state, [] { return engine::GltfImporter::Import("models/humanoid.gltf"); }, "Wave", 5);
}
BENCHMARK(BM_ClipStepHumanoidWave)->Unit(benchmark::kMicrosecond);

void BM_ClipStepTube32Bones(benchmark::State& state) {
    ClipStep(state, [] { return engine::GltfImporter::ImportBytes("models/tube.glb", Tube()); }, "Sway", kBones);
}
BENCHMARK(BM_ClipStepTube32Bones)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
