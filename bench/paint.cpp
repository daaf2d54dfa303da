// Sprite painting and name references:
//   BM_PaintFrame: a frame of the paint demo at 540 x 960 in the software renderer, without and
//                  with painting (the pointer held on the mug: one brush a frame, continuous bake
//                  on); target: painting adds at most 4 ms;
//   BM_SaveTexture: SaveTexture of a 1024 x 1024 paint target (target: 30 ms);
//   BM_DataTypes:   FindByNamesAll and GetNamesAll over a script with 1,000 records in lists
//                   (target: 1 ms).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <filesystem>
#include <string>

#include "engine/app/Headless.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/savedir/SaveDir.h"
#include "engine/platform/store/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "game/core/CollectorScript.h"
#include "tools/authoring/DataTypes.h"
#include "tools/paint/PaintDemo.h"
#include "tools/paint/SpritePainter.h"

namespace {

// Measures sprite painting and the name-reference helpers on a loaded paint scene. The fixture
// points saves and settings at a scratch directory, loads the scene and undoes it all on
// destruction. The two drawing benchmarks start the headless GL context first and keep the fixture
// in an inner block, so the engine is gone before the context stops. The name-reference benchmark
// needs only the scene's script and starts no context itself.
struct PaintScene {
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> e;
    PaintScene() {
        engine::Log::SetConsole(false);
        dir = std::filesystem::temp_directory_path() / ("tapstory-bench-paint-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::SaveDir::Set(dir);
        engine::SettingsStore::OpenCurrent(dir);
        engine::AssetDatabase::SetRoot(std::string(TAPSTORY_SOURCE_DIR) + "/content");
        e = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0, .screenWidth = 540, .screenHeight = 960});
        engine::SceneLoader::InstallProject();
        e->LoadScene(2);
        // A few frames run here so that the scene's start-up work stays out of every measurement.
        e->RunFrames(3);
    }
    ~PaintScene() {
        // The engine goes first, while the settings and the save directory are still in place; the
        // directory is deleted last.
        e.reset();
        engine::SettingsStore::ResetCurrent();
        engine::SaveDir::Reset();
        std::filesystem::remove_all(dir);
    }
    // Projects a point offset from the mug's origin to screen coordinates for the injected
    // pointer. The scene must contain the Mug node and a main camera, as neither is checked.
    engine::Vec2 MugPoint() const {
        engine::Node* mug = e->FindNode("Mug");
        engine::Vec3 s = engine::Camera::main()->WorldToScreenPoint(mug->transform.position() + engine::Vec3(0, 0.6f, -0.5f));
        return {s.x, s.y};
    }
};

void BM_PaintFrame(benchmark::State& state, bool painting) {
    std::string why;
    if (!engine::Headless::Start(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    {
        PaintScene s;
        engine::Vec2 p = s.MugPoint();
        // Pressed once before the loop and released after it, so all timed frames belong to a
        // single held press.
        if (painting) engine::Input::InjectPointerDown(p);
        int i = 0;
        for (auto _ : state) {
            // Sweeps x over 0 to 39 pixels from the start point, one pixel a frame, and returns to
            // 0 on the 41st frame, so the pointer never drifts further away.
            if (painting) engine::Input::InjectPointerMove(p + engine::Vec2(static_cast<float>(i++ % 40), 0));
            s.e->RunFrame();
            // Waits until GL has finished the frame's commands, so the drawing is counted in the
            // iteration that issued it.
            glFinish();
        }
        if (painting) engine::Input::InjectPointerUp(p);
    }
    engine::Headless::Stop();
}
BENCHMARK_CAPTURE(BM_PaintFrame, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintFrame, painting, true)->Unit(benchmark::kMillisecond);

void BM_SaveTexture(benchmark::State& state) {
    std::string why;
    if (!engine::Headless::Start(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    {
        PaintScene s;
        SpritePainter* painter = SpritePainter::Instance();
        auto* big = engine::AssetDatabase::Current().Adopt(std::make_unique<engine::RenderTexture>(1024, 1024, 24));
        // The painter and its camera must switch to the same texture; changing only one would
        // leave them on different targets. The two frames that follow run with the new target
        // before timing starts.
        painter->paintRT = engine::Ref<engine::RenderTexture>(big);
        painter->paintCamera->targetTexture = engine::Ref<engine::RenderTexture>(big);
        s.e->RunFrames(2);
        for (auto _ : state) {
            painter->SaveTexture();
            glFinish();
        }
    }
    engine::Headless::Stop();
}
BENCHMARK(BM_SaveTexture)->Unit(benchmark::kMillisecond);

void BM_DataTypes(benchmark::State& state, bool find) {
    PaintScene s;
    auto* demo = s.e->FindNode("PaintDemo")->GetScript<PaintDemo>();
    // Copied out first, because the assign below replaces the vector's contents and its value must
    // not refer to an element of that vector. The list needs at least one entry.
    ButtonString one = demo->m_colorButtons[0];
    demo->m_colorButtons.assign(1000, one);
    for (auto _ : state) {
        if (find) DataTypes::FindByNamesAll(*demo);
        else DataTypes::GetNamesAll(*demo);
    }
    // Each pass covers the 1,000 identical records, so the rate is reported in records per second.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK_CAPTURE(BM_DataTypes, FindByNamesAll, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DataTypes, GetNamesAll, false)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
