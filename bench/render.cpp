// Offscreen frames at 540 x 960 on the software GL: 200 meshes under one light, then a
// canvas of 300 widgets (images, fills, text, a mask). Counters give the batching figures.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "engine/app/Headless.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;

// Builds a fixed scene and times whole frames of it drawn offscreen. The two registered benchmarks
// both go through RenderBench, which starts the offscreen GL, creates an engine, lets BuildScene
// fill it and then times RunFrame plus glFinish. They differ only in the withUi flag, so the gap
// between their times is the cost of the canvas. Rect_ places the widgets: with both anchors and
// the pivot at (0, 0), pos is an offset from the parent's corner and size is the widget's full
// size. GL has to start before the engine exists and stop after it is gone.
RectTransform* Rect_(Node& parent, const std::string& name, Vec2 pos, Vec2 size) {
    Node* n = parent.CreateChild(name);
    auto* rt = n->AddScript<RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return rt;
}

void BuildScene(Engine& e, bool withUi) {
    e.CreateScene("Bench");
    auto root = std::make_unique<Node>("World");
    Node* cam = root->CreateChild("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform.SetLocalPosition({0, 0, -20});
    cam->AddScript<Camera>();
    root->CreateChild("Sun")->AddScript<Light>();
    std::vector<Material*> mats;
    for (int i = 0; i < 4; ++i) {
        // The database takes ownership, so mats can hold plain pointers.
        auto* m = AssetDatabase::Current().Adopt(std::make_unique<Material>(i == 3 ? "Unlit" : "Standard"));
        m->color = Color(0.2f + 0.2f * static_cast<float>(i), 0.5f, 1 - 0.2f * static_cast<float>(i), 1);
        mats.push_back(m);
    }
    const char* shapes[] = {"cube", "sphere", "capsule", "cylinder"};
    for (int i = 0; i < 200; ++i) {
        Node* n = root->CreateChild("Mesh" + std::to_string(i));
        // Integer division picks the row: 10 columns by 20 rows, x from -7.2 to 7.2 and y from
        // -11.4 to 11.4. Mesh 199 lands at (7.2, 11.4, 1).
        n->transform.SetLocalPosition(
            {static_cast<float>(i % 10) * 1.6f - 7.2f, static_cast<float>(i / 10) * 1.2f - 11.4f, static_cast<float>(i % 3)});
        n->transform.SetLocalEulerAngles({static_cast<float>(i * 7), static_cast<float>(i * 13), 0});
        n->AddScript<MeshFilter>()->primitive = shapes[i % 4];
        // Shape and material share the index i % 4, so there are just four pairs of 50 meshes
        // each; every cylinder is Unlit.
        n->AddScript<MeshRenderer>()->SetSharedMaterial(mats[static_cast<size_t>(i % 4)]);
    }
    e.AddToScene(std::move(root));
    if (!withUi) return;

    auto canvasRoot = std::make_unique<Node>("Canvas");
    auto* canvas = canvasRoot->AddScript<Canvas>();
    // Same size as the screen set in RenderBench; keep the two in step.
    canvas->referenceResolution = {540, 960};
    Node& c = *canvasRoot;
    // 300 widgets: 200 images (some filled), 60 texts, a masked list of 39 rows and its mask.
    for (int i = 0; i < 200; ++i) {
        auto* img = Rect_(c, "Img" + std::to_string(i), {static_cast<float>(i % 20) * 27, static_cast<float>(i / 20) * 40}, {24, 24})
                        ->node()
                        .AddScript<Image>();
        img->color = Color(1, static_cast<float>(i % 5) / 5, 0.3f, 0.9f);
        // Columns 0 and 10 of each row, 20 images in all, take the filled path.
        if (i % 10 == 0) {
            img->type = Image::ImageType::Filled;
            img->fillAmount = 0.6f;
        }
    }
    for (int i = 0; i < 60; ++i) {
        auto* t = Rect_(c, "Txt" + std::to_string(i), {static_cast<float>(i % 3) * 180, 420 + static_cast<float>(i / 3) * 24}, {170, 22})
                      ->node()
                      .AddScript<Text>();
        t->text = "Level " + std::to_string(i + 1) + "  x" + std::to_string(i * 3);
        t->fontSize = 18;
    }
    auto* maskImg = Rect_(c, "List", {20, 900 - 300}, {500, 300})->node().AddScript<Image>();
    maskImg->node().AddScript<Mask>();
    for (int i = 0; i < 39; ++i) {
        // Rows are children of the mask's node and run past both ends of its 300 height: row 0
        // sits at -200, rows 10 to 24 (0 to 298) fit inside, and the other 24 fall outside.
        auto* row =
            Rect_(maskImg->node(), "Row" + std::to_string(i), {10, static_cast<float>(i) * 20 - 200}, {480, 18})->node().AddScript<Image>();
        row->color = Color(0.1f, 0.1f + 0.02f * static_cast<float>(i), 0.4f, 1);
    }
    e.AddToScene(std::move(canvasRoot));
}

void RenderBench(benchmark::State& state, bool withUi) {
    Log::SetConsole(false);
    std::string why;
    if (!Headless::Start(&why)) {
        state.SkipWithError(("no offscreen GL: " + why).c_str());
        return;
    }
    {
        // The inner block destroys the engine before Headless::Stop below.
        Engine e({.fixedFrameTime = 1.0 / 60.0, .screenWidth = 540, .screenHeight = 960});
        BuildScene(e, withUi);
        // Three untimed frames keep first-frame work out of the figures.
        e.RunFrames(3);
        for (auto _ : state) {
            e.RunFrame();
            glFinish();  // count the software rasteriser's work in the frame
        }
        // Read while the engine is alive, since the reference points into its render system.
        const RenderStats& s = e.GetSystem<RenderSystem>()->stats();
        state.counters["meshes"] = s.meshes;
        state.counters["drawCalls"] = s.drawCalls;
        state.counters["stateChanges"] = s.stateChanges;
        state.counters["uiWidgets"] = s.uiElements;
        state.counters["uiDrawCalls"] = s.uiDrawCalls;
        state.counters["uiStateChanges"] = s.uiStateChanges;
    }
    Headless::Stop();
}

void BM_Render200Meshes(benchmark::State& state) { RenderBench(state, false); }
void BM_Render200MeshesAnd300Widgets(benchmark::State& state) { RenderBench(state, true); }
// Five repetitions, of which only the aggregates such as mean, median and deviation are printed.
BENCHMARK(BM_Render200Meshes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Render200MeshesAnd300Widgets)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
