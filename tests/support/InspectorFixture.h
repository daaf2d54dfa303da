#pragma once
// The developer inspector drawn headless over a running scene, into the screen target as the
// window draws it, with clicks and keys fed to it the way a mouse would.
#include <gtest/gtest.h>

#include <imgui.h>

#include <string>

#include "engine/app/ImGuiLayer.h"
#include "engine/app/Inspector.h"
#include "engine/render/RenderFixture.h"

namespace testing_support {

class InspectorFixture : public render_test::RenderTest {
protected:
    InspectorFixture(int width, int height) : kW(width), kH(height) {}
    // Runs before the inspector's layer starts: load the scene to inspect here.
    virtual void SetUpScene() {}
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        eng->SetScreenSize(kW, kH);
        SetUpScene();
        std::string why;
        ASSERT_TRUE(layer.Start(nullptr, nullptr, &why)) << why;
    }
    void TearDown() override {
        layer.Stop();
        RenderTest::TearDown();
    }
    // One game frame, then the inspector over it.
    void Frame() {
        eng->RunFrame();
        ASSERT_TRUE(engine::GlDevice::BindTarget(nullptr));
        layer.BeginFrame(kW, kH, 1.0f / 60);
        inspector.Draw(*eng);
        layer.EndFrame();
    }
    ImVec2 Centre(const std::string& widget) {
        auto it = inspector.widgets().find(widget);
        if (it == inspector.widgets().end()) {
            ADD_FAILURE() << "no widget " << widget;
            return {};
        }
        return {(it->second.x0 + it->second.x1) / 2, (it->second.y0 + it->second.y1) / 2};
    }
    void Click(ImVec2 at, bool ctrl = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        io.KeyCtrl = ctrl;
        Frame();
        io.MouseDown[0] = true;
        Frame();
        io.MouseDown[0] = false;
        Frame();
        io.KeyCtrl = false;
    }
    void Press(int key) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[key] = true;
        Frame();
        io.KeysDown[key] = false;
        Frame();
    }

    const int kW, kH;
    engine::ImGuiLayer layer;
    engine::Inspector inspector;
};

}  // namespace testing_support
