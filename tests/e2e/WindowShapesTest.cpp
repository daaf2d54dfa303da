// The tap-to-start screen of the shipped game on portrait, landscape and square windows: the
// canvas keeps its whole reference rectangle on screen, so every glyph of the panel's text lies
// inside the picture, and the drawn text shows (the frame differs with and without it). The
// pictures are kept in TAPSTORY_SCREENS_DIR when that is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/app/Headless.h"
#include "engine/content/SceneLoader.h"
#include "engine/render/GlDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/TestEngine.h"

namespace {

// The name goes into the kept picture's file name; w and h, in pixels, set the screen size and the
// test's own name.
struct Shape {
    const char* name;
    int w, h;
};

class WindowShapes : public testing_support::EngineTest, public testing::WithParamInterface<Shape> {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }
    void SetUp() override {
        EngineTest::SetUp();
        std::string why;
        // The skip leaves SetUp and the test body does not run, but TearDown still does, so
        // Headless::Stop is also called after a Start that failed.
        if (!engine::Headless::Start(&why)) GTEST_SKIP() << "no offscreen GL context: " << why;
    }
    // The engine goes first, so that whatever it releases can still reach the GL context.
    void TearDown() override {
        EngineTest::TearDown();
        engine::Headless::Stop();
    }
};

TEST_P(WindowShapes, TapToStartTextIsWhollyOnScreen) {
    const Shape s = GetParam();
    // Set before the scene loads, so that no frame of it is laid out for another shape.
    eng->SetScreenSize(s.w, s.h);
    engine::SceneLoader::InstallProject();
    eng->LoadScene(0);
    engine::Node* panel = nullptr;
    // The panel is looked up afresh on each poll, as the canvas may not be there yet, and the
    // pointer from the successful poll is used below. A one-shot Show state at normalizedTime 0.4
    // keeps waiting until 1; a looping one has no end and is accepted once no transition is
    // running.
    ASSERT_TRUE(eng->RunUntil(
        [&] {
            engine::Node* canvas = eng->FindNode("MainCanvas");
            panel = canvas ? canvas->Find("UI/TapToStartPanel") : nullptr;
            auto* a = panel ? panel->GetScript<engine::Animator>() : nullptr;
            if (!a || !panel->activeInHierarchy() || !a->GetBool("IsShow") || a->IsInTransition()) return false;
            engine::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo();
            return a->GetCurrentStateName() == "Show" && (info.loop || info.normalizedTime >= 1);
        },
        600))
        << "the tap-to-start panel never came to rest";
    eng->RunFrames(2);

    std::vector<engine::Text*> texts;
    // Empty texts are left out because they have no glyphs and would fail the check on quads
    // below.
    panel->Walk([&](engine::Node& n) {
        for (auto* t : n.GetScripts<engine::Text>())
            if (t->enabled() && n.activeInHierarchy() && !t->text.empty()) texts.push_back(t);
    });
    // With no texts the loop below would check nothing and pass.
    ASSERT_FALSE(texts.empty());
    for (engine::Text* t : texts) {
        SCOPED_TRACE(t->node().Path() + " \"" + t->text + "\"");
        engine::Canvas* canvas = t->canvas();
        ASSERT_NE(canvas, nullptr);
        const float scale = canvas->scaleFactor();
        auto* rt = t->node().GetScript<engine::RectTransform>();
        const engine::Rect r = rt->screenRect();
        // Font size and rectangle are in canvas units and are scaled to the pixels that screenRect
        // uses. The font size is also rounded: 45 at a scale of 0.5 is 22.5, laid out as 23.
        auto quads = engine::UiRenderer::LayoutText(*t, std::round(static_cast<float>(t->fontSize) * scale), rt->size() * scale);
        ASSERT_FALSE(quads.empty());
        // The glyphs' extent in screen pixels (a panel at rest is not scaled by its animation).
        float lox = 1e9f, loy = 1e9f, hix = -1e9f, hiy = -1e9f;
        // Glyphs can reach past their rectangle, so they are measured rather than the rectangle.
        // Quad corners are relative to its origin: with r.x at 100, a q.lo.x of -5 lies at 95 on
        // screen.
        for (auto& q : quads) {
            lox = std::min(lox, r.x + q.lo.x), loy = std::min(loy, r.y + q.lo.y);
            hix = std::max(hix, r.x + q.hi.x), hiy = std::max(hiy, r.y + q.hi.y);
        }
        EXPECT_GE(lox, 0.f);
        EXPECT_GE(loy, 0.f);
        EXPECT_LE(hix, static_cast<float>(s.w));
        EXPECT_LE(hiy, static_cast<float>(s.h));
    }

    // The text is drawn: switching it off changes the picture inside the screen.
    auto draw = [&] {
        EXPECT_TRUE(engine::RenderSystem::Current()->RenderFrame());
        std::vector<uint8_t> px;
        EXPECT_TRUE(engine::GlDevice::ReadPixels(nullptr, 0, 0, s.w, s.h, px));
        return px;
    };
    // No frame is run between the two draws, so animation cannot move anything and the texts are
    // the only thing switched.
    std::vector<uint8_t> with = draw();
    // Saved before the texts are switched off, so that the kept picture has them.
    if (const char* dir = std::getenv("TAPSTORY_SCREENS_DIR")) {
        std::filesystem::create_directories(dir);
        engine::Screenshot::Save((std::filesystem::path(dir) / (std::string("tap-to-start-") + s.name + ".png")).string());
    }
    for (auto* t : texts) t->SetEnabled(false);
    std::vector<uint8_t> without = draw();
    for (auto* t : texts) t->SetEnabled(true);
    size_t changed = 0;
    // Pixels are four bytes, and alpha is ignored. The differences of the three colours are
    // summed: a grey of 200 against 180 gives exactly 60 and does not count, against 179 it gives
    // 63 and does.
    for (size_t i = 0; i + 3 < with.size(); i += 4)
        if (std::abs(int(with[i]) - int(without[i])) + std::abs(int(with[i + 1]) - int(without[i + 1])) +
                std::abs(int(with[i + 2]) - int(without[i + 2])) >
            60)
            ++changed;
    EXPECT_GT(changed, 200u) << "the panel's text hardly shows";
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShapes,
                         testing::Values(Shape{"540x960", 540, 960}, Shape{"960x540", 960, 540}, Shape{"1080x1080", 1080, 1080}),
                         [](const testing::TestParamInfo<Shape>& i) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ within the suite, so two shapes of the same size would
                             // clash.
                             return std::string("Window") + std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

}  // namespace
