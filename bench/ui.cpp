// UI layout and pointer routing on a canvas of 500 widgets (target: at most 50 us per frame
// with one pointer press when nothing moved; no rectangle is recomputed then).
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

struct UiScene {
    engine::Engine e{engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0}};
    engine::Canvas* canvas = nullptr;
    std::vector<engine::RectTransform*> panels;
    int widgets = 0;
    int clicks = 0;

    // 20 panels in a column, each a background image with 8 buttons (image, button, label)
    // and 0..8 extra icons: 500 widgets with a rectangle each.
    UiScene() {
        engine::Log::SetConsole(false);
        e.CreateScene("Bench");
        auto root = std::make_unique<engine::Node>("MainCanvas");
        engine::Node* rootNode = e.AddToScene(std::move(root));
        canvas = rootNode->AddScript<engine::Canvas>();
        auto rect = [](engine::Node* n, engine::Vec2 pos, engine::Vec2 size) {
            auto* rt = n->AddScript<engine::RectTransform>();
            rt->SetAnchoredPosition(pos);
            rt->SetSizeDelta(size);
            return rt;
        };
        for (int p = 0; p < 20 && widgets < 500; ++p) {
            engine::Node* panel = rootNode->CreateChild("Panel" + std::to_string(p));
            panels.push_back(rect(panel, {0, -900 + p * 90.0f}, {1000, 80}));
            panel->AddScript<engine::Image>();
            ++widgets;
            for (int b = 0; b < 8 && widgets < 500; ++b) {
                engine::Node* bn = panel->CreateChild("Button" + std::to_string(b));
                rect(bn, {-440 + b * 125.0f, 0}, {110, 70});
                bn->AddScript<engine::Image>();
                bn->AddScript<engine::Button>()->onClick.AddListener([this] { ++clicks; });
                engine::Node* label = bn->CreateChild("Label");
                rect(label, {0, 0}, {100, 40});
                label->AddScript<engine::Text>()->text = "Go";
                widgets += 2;
            }
            for (int i = 0; i < 8 && widgets < 500; ++i) {
                engine::Node* icon = panel->CreateChild("Icon" + std::to_string(i));
                rect(icon, {-440 + i * 125.0f, 30}, {20, 20});
                icon->AddScript<engine::Image>()->raycastTarget = false;
                ++widgets;
            }
        }
        e.RunFrames(2);
    }

    // One tap on a button before measuring, so a broken route shows as an error, not a figure.
    bool TapWorks(engine::Vec2 p) {
        engine::Input::InjectPointerDown(p);
        e.RunFrame();
        engine::Input::InjectPointerUp(p);
        e.RunFrame();
        return clicks == 1;
    }
};

const engine::Vec2 kOnButton{540 - 440 + 3 * 125, 960 - 900 + 10 * 90};  // panel 10, button 3

// Every frame carries one pointer event (a press, then its release: a click every second frame).
void BM_UiFrameWithPointerEvent(benchmark::State& state) {
    UiScene s;
    const engine::Vec2 onButton = kOnButton;
    if (!s.TapWorks(onButton)) state.SkipWithError("no click reached the button");
    bool down = false;
    const uint64_t before = s.canvas->recomputeCount();
    for (auto _ : state) {
        if (!down) engine::Input::InjectPointerDown(onButton);
        else engine::Input::InjectPointerUp(onButton);
        down = !down;
        s.e.RunFrame();
    }
    state.counters["widgets"] = s.widgets;
    state.counters["clicks"] = s.clicks;
    state.counters["recomputed"] = static_cast<double>(s.canvas->recomputeCount() - before);
}
BENCHMARK(BM_UiFrameWithPointerEvent)->Unit(benchmark::kMicrosecond);

// Layout and routing alone (the UI's share of the frame above): the input latch and the
// UI events phase, without the engine's script hooks.
void BM_UiLayoutAndDispatch(benchmark::State& state) {
    UiScene s;
    auto* sys = engine::PointerEventSystem::Current();
    const engine::Vec2 onButton = kOnButton;
    if (!s.TapWorks(onButton)) state.SkipWithError("no click reached the button");
    bool down = false;
    const uint64_t before = s.canvas->recomputeCount();
    for (auto _ : state) {
        if (!down) engine::Input::InjectPointerDown(onButton);
        else engine::Input::InjectPointerUp(onButton);
        down = !down;
        engine::Input::Latch();
        sys->RunPhase(engine::Phase::UiEvents);
    }
    state.counters["clicks"] = s.clicks;
    state.counters["recomputed"] = static_cast<double>(s.canvas->recomputeCount() - before);
}
BENCHMARK(BM_UiLayoutAndDispatch)->Unit(benchmark::kMicrosecond);

// The same frame with no pointer event: the per-frame layout check alone.
void BM_UiFrameIdle(benchmark::State& state) {
    UiScene s;
    const uint64_t before = s.canvas->recomputeCount();
    for (auto _ : state) s.e.RunFrame();
    state.counters["recomputed"] = static_cast<double>(s.canvas->recomputeCount() - before);
}
BENCHMARK(BM_UiFrameIdle)->Unit(benchmark::kMicrosecond);

// One panel (25 rectangles) moves every frame: what a sliding panel costs.
void BM_UiFrameOnePanelMoving(benchmark::State& state) {
    UiScene s;
    float x = 0;
    for (auto _ : state) {
        x = x > 100 ? 0 : x + 1;
        s.panels[5]->SetAnchoredPosition({x, s.panels[5]->anchoredPosition().y});
        s.e.RunFrame();
    }
}
BENCHMARK(BM_UiFrameOnePanelMoving)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
