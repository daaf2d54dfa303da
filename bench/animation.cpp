// One animation phase with 500 animators, each in a state playing a looping clip of 10 smooth
// curves (the node's position, Euler angles and scale, and a child's position).
// Target: at most 150 us per frame on a release build.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

// Builds the clip in the form AnimationClip::FromJson reads. Nine curves have an empty path and
// drive the animated node itself; the tenth names "Child", so each figure needs a child of that
// name.
engine::Json ClipJson() {
    const char* props[] = {"localPosition.x",    "localPosition.y", "localPosition.z", "localEulerAngles.x", "localEulerAngles.y",
                           "localEulerAngles.z", "localScale.x",    "localScale.y",    "localScale.z"};
    engine::Json curves = engine::Json::array();
    // Four keys that start and end on the same value, so the loop from 2.0 s back to 0 has no
    // jump. A base of 1 gives 1, 2, 0, 1.
    auto keys = [](float base) {
        return engine::Json::array({engine::Json::array({0.0f, base}), engine::Json::array({0.5f, base + 1}),
                                    engine::Json::array({1.2f, base - 1}), engine::Json::array({2.0f, base})});
    };
    // The first six properties are positions and angles and swing around 0; the last three are
    // scales and swing around 1, the neutral size.
    for (int i = 0; i < 9; ++i)
        curves.push_back({{"path", ""}, {"property", props[i]}, {"keys", keys(i < 6 ? 0.0f : 1.0f)}, {"mode", "smooth"}});
    curves.push_back({{"path", "Child"}, {"property", "localPosition.y"}, {"keys", keys(0)}, {"mode", "smooth"}});
    return {{"kind", "clip"}, {"length", 2.0}, {"loop", true}, {"curves", curves}};
}

void BM_AnimationPhase500Animators(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine eng(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0});
    eng.CreateScene("Bench", 0);
    auto& db = engine::AssetDatabase::Current();
    // The database takes ownership and gives back a plain pointer, which the state's Ref below is
    // made from.
    auto* clip = db.Adopt(engine::AnimationClip::FromJson(ClipJson()));
    clip->assetPath = "bench/clip.json";
    auto ctrl = std::make_unique<engine::AnimatorController>();
    engine::AnimatorState st;
    st.name = "Play";
    st.clip = engine::Ref<engine::AnimationClip>(clip);
    // push_back stores a copy, so the name and the clip have to be set before this line.
    ctrl->states.push_back(st);
    auto* controller = db.Adopt(std::move(ctrl));

    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto root = std::make_unique<engine::Node>("Figure" + std::to_string(i));
        // The name must match the path of the tenth curve in ClipJson.
        root->CreateChild("Child");
        auto* a = root->AddScript<engine::Animator>();
        a->controller = engine::Ref<engine::AnimatorController>(controller);
        // With 500 animators the speeds run from 1.0 to 1.499, so they don't all sample the same
        // point of the curves.
        a->speed = 1.0f + 0.001f * static_cast<float>(i);  // spread them over the clip
        eng.AddToScene(std::move(root));
    }
    auto* sys = engine::AnimationSystem::Current();
    if (!sys || sys->animatorCount() != static_cast<size_t>(count)) state.SkipWithError("animators did not register");
    // Ten untimed steps keep the first-time work out of the result and let the different speeds
    // pull the animators apart.
    for (int i = 0; i < 10; ++i) sys->Advance(1.0f / 60.0f);
    // Advance is called directly instead of running a frame, so the rest of the frame loop is not
    // in the measured time.
    for (auto _ : state) sys->Advance(1.0f / 60.0f);
    state.counters["animators"] = static_cast<double>(count);
}
BENCHMARK(BM_AnimationPhase500Animators)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
