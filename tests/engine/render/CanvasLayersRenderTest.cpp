// Where canvases sit among the 3D scene: a background canvas under it, a camera canvas over it
// but under what rides on its camera (the coins of a burst), overlays above all.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;
using render_test::Describe;
using render_test::Near;

namespace {

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1}, kYellow{1, 1, 0, 1};

class CanvasLayersRenderTest : public render_test::RenderTest {
protected:
    // A canvas in pixels with one image over the rectangle (x, y, w, h).
    Canvas* AddCanvasWithImage(const std::string& name, Color c, Rect r) {
        Node* cn = AddNode(name);
        auto* canvas = cn->AddScript<Canvas>();
        canvas->scaleWithScreenSize = false;
        Node* n = AddNode(name + "Image", cn);
        auto* rt = n->AddScript<RectTransform>();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition({r.x, r.y});
        rt->SetSizeDelta({r.width, r.height});
        n->AddScript<Image>()->color = c;
        return canvas;
    }
    Color At(int x, int y) { return ScreenPixel(x, y); }
};

TEST_F(CanvasLayersRenderTest, BackgroundCanvasShowsBehindTheSceneAndOverlaysAboveIt) {
    AddCamera({0, 0, -5}, kBlue);
    AddShape("Box", "cube", kGreen);  // a unit cube at the origin: the middle of the screen
    Canvas* background = AddCanvasWithImage("Background", kRed, {0, 0, W, H});
    background->drawBehindScene = true;
    background->sortingOrder = -10;
    AddCanvasWithImage("Overlay", kWhite, {0, 0, 20, 20});
    Frames(1);
    EXPECT_TRUE(Near(At(W / 2, H / 2), kGreen)) << "the scene covers the background: " << Describe(At(W / 2, H / 2));
    EXPECT_TRUE(Near(At(W - 5, H - 5), kRed)) << "the background replaces the camera's clear colour: " << Describe(At(W - 5, H - 5));
    EXPECT_TRUE(Near(At(5, 5), kWhite)) << "an overlay stays on top: " << Describe(At(5, 5));

    // The same canvas as an ordinary overlay hides the scene.
    background->drawBehindScene = false;
    Frames(1);
    EXPECT_TRUE(Near(At(W / 2, H / 2), kRed)) << Describe(At(W / 2, H / 2));
}

TEST_F(CanvasLayersRenderTest, CameraCanvasCoversTheSceneButNotWhatRidesOnItsCamera) {
    Camera* cam = AddCamera({0, 0, -6}, kBlue);
    // A prop of the scene 3 units in front of the camera, on the left, and a coin carried by the
    // camera (a child of its node), on the right, at the same distance.
    AddShape("Prop", "cube", kGreen)->transform().SetPosition({-0.8f, 0, -3});
    MeshRenderer* coin = AddShape("Coin", "cube", kYellow, "Unlit", &cam->node());
    coin->transform().SetLocalPosition({0.8f, 0, 3});
    Canvas* canvas = AddCanvasWithImage("Ui", kRed, {0, 0, W, H});
    const Vec3 propPx = cam->WorldToScreenPoint({-0.8f, 0, -3}), coinPx = cam->WorldToScreenPoint(coin->transform().position());
    const int px = static_cast<int>(propPx.x), py = static_cast<int>(propPx.y);
    const int cx = static_cast<int>(coinPx.x), cy = static_cast<int>(coinPx.y);
    ASSERT_TRUE(px > 0 && px < W && cx > 0 && cx < W) << px << " " << cx;
    Frames(1);
    EXPECT_TRUE(Near(At(px, py), kRed)) << "overlay: on top of everything";
    EXPECT_TRUE(Near(At(cx, cy), kRed));

    canvas->renderMode = Canvas::RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = Ref<CanvasCamera>(cam);
    canvas->planeDistance = 6;
    Frames(1);
    EXPECT_TRUE(Near(At(px, py), kRed)) << "the scene stays under the UI: " << Describe(At(px, py));
    EXPECT_TRUE(Near(At(cx, cy), kYellow)) << "what rides on the camera passes in front: " << Describe(At(cx, cy));
    EXPECT_TRUE(Near(At(5, H - 5), kRed)) << "the canvas still fills the view: " << Describe(At(5, H - 5));

    canvas->renderMode = Canvas::RenderMode::ScreenSpaceOverlay;
    Frames(1);
    EXPECT_TRUE(Near(At(cx, cy), kRed)) << "back to overlay: " << Describe(At(cx, cy));
}

}  // namespace
