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
    // The widget's centre, after scrolling the panel it is in until it shows above the
    // inspector window's bottom edge, as a person would with the wheel.
    ImVec2 Centre(const std::string& widget) {
        const float bottom = static_cast<float>(kH) * 0.62f - 12;
        for (int tries = 0;; ++tries) {
            auto it = inspector.widgets().find(widget);
            if (it == inspector.widgets().end()) {
                ADD_FAILURE() << "no widget " << widget;
                return {};
            }
            const engine::Inspector::Rect r = it->second;
            const ImVec2 centre{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
            if (r.y1 <= bottom || tries == 40) return centre;
            ImGuiIO& io = ImGui::GetIO();
            io.MousePos = {centre.x, bottom - 20};
            io.MouseWheel = -1;
            Frame();
            io.MouseWheel = 0;
            Frame();
        }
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
