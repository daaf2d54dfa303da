// The name-reference commands from the inspector, over the shipped paint demo: the designer
// selects the panel's node, presses DataTypesRunner's FindByNamesAll, and a broken reference is
// bound again. The picture is kept in TAPSTORY_SCREENS_DIR when set.
#include <gtest/gtest.h>

#include <imgui.h>

#include <cstdlib>

#include "engine/app/ImGuiLayer.h"
#include "engine/app/Inspector.h"
#include "engine/content/SceneLoader.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Text.h"
#include "engine/render/RenderFixture.h"
#include "tools/paint/PaintDemo.h"

namespace {

class NameReferencesInspectorTest : public render_test::RenderTest {
protected:
    static constexpr int kW = 540, kH = 960;
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        eng->SetScreenSize(kW, kH);
        engine::SceneLoader::InstallProject();
        eng->LoadScene(2);
        std::string why;
        ASSERT_TRUE(layer.Start(nullptr, nullptr, &why)) << why;
    }
    void TearDown() override {
        layer.Stop();
        RenderTest::TearDown();
    }
    void Frame() {
        eng->RunFrame();
        ASSERT_TRUE(engine::GlDevice::BindTarget(nullptr));
        layer.BeginFrame(kW, kH, 1.0f / 60);
        inspector.Draw(*eng);
        layer.EndFrame();
    }
    void Click(const std::string& widget) {
        auto it = inspector.widgets().find(widget);
        ASSERT_NE(it, inspector.widgets().end()) << "no widget " << widget;
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = {(it->second.x0 + it->second.x1) / 2, (it->second.y0 + it->second.y1) / 2};
        Frame();
        io.MouseDown[0] = true;
        Frame();
        io.MouseDown[0] = false;
        Frame();
    }
    engine::ImGuiLayer layer;
    engine::Inspector inspector;
};

TEST_F(NameReferencesInspectorTest, TheFindCommandsButtonBindsABrokenReferenceAgain) {
    engine::Node* node = eng->FindNode("PaintDemo");
    auto* demo = node->GetScript<PaintDemo>();
    demo->m_status.Value.Reset();
    inspector.SetOpen(true);
    Frame();
    inspector.Select(node);
    Frame();
    Frame();
    Click("DataTypesRunner.FindByNamesAll");
    ASSERT_TRUE(demo->m_status.Value);
    EXPECT_EQ(demo->m_status.ReferencedNode()->Path(), "MainCanvas/UI/PaintPanel/Status");
    Frame();
    if (const char* dir = std::getenv("TAPSTORY_SCREENS_DIR")) {
        std::filesystem::create_directories(dir);
        engine::Screenshot::Save((std::filesystem::path(dir) / "paint-inspector.png").string());
    }
}

}  // namespace
