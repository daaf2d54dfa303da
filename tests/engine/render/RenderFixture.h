/*
 * Gives drawing tests a running engine with an offscreen context, helpers that put a camera and
 * shapes into the scene, and helpers that read back the result. A test adds its nodes, runs frames
 * and then compares pixels by tolerance. SetUp starts the engine first, then the context, and sets
 * the screen size last, which the pixel counting relies on.
 */
#pragma once
// Engine tests that draw: a headless GL context attached for the test only, a small screen,
// and pixel reads of the screen or of a render texture.
#include <string>

#include "engine/app/Headless.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/GlDevice.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "support/TestEngine.h"

namespace render_test {

inline std::string Describe(engine::Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " + std::to_string(c.a) + ")";
}

// Each channel is compared on its own, alpha included. The default tolerance is about five byte
// steps.
inline bool Near(engine::Color a, engine::Color b, float tol = 0.02f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol && std::abs(a.a - b.a) <= tol;
}

class RenderTest : public testing_support::EngineTest {
protected:
    static constexpr int W = 200, H = 300;

    void SetUp() override {
        EngineTest::SetUp();
        std::string why;
        // The skip returns from this function only. A derived SetUp that goes on to build a scene
        // has to ask IsSkipped() first.
        if (!engine::Headless::Start(&why)) GTEST_SKIP() << "no offscreen GL context: " << why;
        eng->SetScreenSize(W, H);
    }
    void TearDown() override {
        // The engine goes down while the context is still attached, the reverse of the order in
        // SetUp.
        EngineTest::TearDown();
        engine::Headless::Stop();
    }

    engine::Camera* AddCamera(engine::Vec3 pos = {0, 0, -5}, engine::Color bg = {0, 0, 1, 1}) {
        engine::Node* n = AddNode("Main Camera");
        n->SetTag("MainCamera");
        n->transform.SetLocalPosition(pos);
        auto* c = n->AddScript<engine::Camera>();
        c->backgroundColor = bg;
        return c;
    }
    engine::MeshRenderer* AddShape(const std::string& name, const std::string& primitive, engine::Color color,
                                   const std::string& shader = "Unlit", engine::Node* parent = nullptr) {
        engine::Node* n = AddNode(name, parent);
        n->AddScript<engine::MeshFilter>()->primitive = primitive;
        auto* r = n->AddScript<engine::MeshRenderer>();
        // Each shape gets a material of its own, so recolouring one leaves the others alone.
        auto* m = engine::AssetDatabase::Current().Adopt(std::make_unique<engine::Material>(shader));
        m->color = color;
        r->SetSharedMaterial(m);
        return r;
    }

    // The last frame's screen; (0, 0) is the bottom-left pixel.
    engine::Color ScreenPixel(int x, int y) {
        std::vector<uint8_t> px;
        // A failed read gives -1 in each channel, which no real colour comes near.
        if (!engine::GlDevice::ReadPixels(nullptr, x, y, 1, 1, px)) return {-1, -1, -1, -1};
        return {engine::FromByte(px[0]), engine::FromByte(px[1]), engine::FromByte(px[2]), engine::FromByte(px[3])};
    }
    // Pixels of the screen matching pred, inside [x0, x1) x [y0, y1).
    template <typename P>
    int CountScreen(int x0, int y0, int x1, int y1, P pred) {
        std::vector<uint8_t> px;
        if (!engine::GlDevice::ReadPixels(nullptr, 0, 0, W, H, px)) return -1;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Rows are W pixels of 4 bytes, starting at the bottom: pixel (3, 2) begins at
                // byte (2 * 200 + 3) * 4 = 1612. The caller's bounds must lie within W x H.
                const uint8_t* p = &px[(static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4];
                // Alpha is passed as 1 whatever the screen holds, so a colour to match must have
                // alpha 1 too.
                if (pred(engine::Color(engine::FromByte(p[0]), engine::FromByte(p[1]), engine::FromByte(p[2]), 1))) ++n;
            }
        return n;
    }
};

}  // namespace render_test
