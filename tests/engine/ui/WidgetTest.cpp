/*
 * Drives input fields, toggles, buttons and the canvas through injected pointer input and checks
 * what they show and report. Widgets are built with the UiTest helpers, mostly centred on the
 * canvas so that Centre() hits them. Input injected by hand takes effect when a frame runs, so
 * those steps are followed by Frames(1).
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "engine/render/Camera.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using engine::Vec2;

namespace {

class WidgetTest : public UiTest {};

TEST_F(WidgetTest, InputFieldEditsWhileFocusedAndEndsOnAPressElsewhere) {
    auto* field = AddImage("Name", nullptr, {0, 0}, {400, 80})->node().AddScript<engine::InputField>();
    auto* shown = AddRect("Shown", &field->node(), {0, 0}, {380, 60})->node().AddScript<engine::Text>();
    auto* hint = AddRect("Hint", &field->node(), {0, 0}, {380, 60})->node().AddScript<engine::Text>();
    field->textComponent = engine::Ref<engine::Text>(shown);
    field->placeholder = engine::Ref<engine::Graphic>(hint);
    field->characterLimit = 5;
    std::vector<std::string> changed, ended;
    field->onValueChanged.AddListener([&](std::string t) { changed.push_back(t); });
    field->onEndEdit.AddListener([&](std::string t) { ended.push_back(t); });

    field->AppendText("ignored");  // not focused yet
    EXPECT_TRUE(field->text.empty());
    Tap(Centre());
    ASSERT_TRUE(field->isFocused());
    // The limit counts bytes: h takes 1, é takes 2 and the two l's 1 each, which makes 5, so the
    // text stops at "héll". Backspace then removes one whole character, and each edit reports its
    // result once.
    field->AppendText("héllo!");
    field->Backspace();
    EXPECT_EQ(changed, (std::vector<std::string>{"héll", "hél"}));
    changed.clear();
    EXPECT_EQ(shown->text, "hél");
    EXPECT_FALSE(hint->enabled());
    field->SetText("ééé");  // 6 bytes: cut to two whole characters, not 5 bytes
    EXPECT_EQ(field->text, "éé");
    field->SetText("hél");

    Tap({50, 50});  // a press off the field ends editing
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"hél"}));
}

TEST_F(WidgetTest, ToggleShowsItsCheckMarkWhileOn) {
    auto* toggle = AddImage("Sound", nullptr, {0, 0}, {100, 100})->node().AddScript<engine::Toggle>();
    auto* check = AddImage("Check", &toggle->node(), {0, 0}, {60, 60});
    // The check mark lies over the same centre point that is tapped, so it is kept out of hit
    // testing and the press goes to the toggle.
    check->raycastTarget = false;
    toggle->graphic = engine::Ref<engine::Graphic>(check);
    // Starts in the on state, so the first tap switches it off and the second switches it on
    // again.
    toggle->SetIsOnWithoutNotify(true);
    Tap(Centre());
    EXPECT_FALSE(toggle->isOn);
    EXPECT_FALSE(check->enabled());
    EXPECT_EQ(check->drawOrder(), -1);
    Tap(Centre());
    EXPECT_TRUE(check->enabled());
}

TEST_F(WidgetTest, PressedAndDisabledButtonsTintTheirImage) {
    auto* b = AddButton("B", nullptr, {0, 0}, {200, 100});
    auto* img = b->image();
    ASSERT_NE(img, nullptr);
    img->color = {1, 0, 0, 1};
    // Down and up are injected apart, with a frame between them, so that the pressed tint can be
    // seen before the release.
    engine::Input::InjectPointerDown(Centre());
    Frames(1);
    EXPECT_EQ(img->tint, b->pressedColor);
    EXPECT_EQ(img->color, (engine::Color{1, 0, 0, 1}));  // the designer's colour stays
    engine::Input::InjectPointerUp(Centre());
    Frames(1);
    EXPECT_EQ(img->tint, b->normalColor);
    b->SetInteractable(false);
    // The image's own alpha is 1, so the drawn alpha equals that of the disabled colour. No frame
    // runs in between: the tint has to follow SetInteractable at once.
    EXPECT_EQ(img->renderColor().a, b->disabledColor.a);
}

TEST_F(WidgetTest, CameraModePlacesTheCanvasInFrontOfTheCameraAndKeepsScreenRectangles) {
    auto* rt = AddRect("Coin", nullptr, {100, 0}, {200, 200});
    const engine::Rect before = rt->screenRect();
    engine::Node* camNode = AddNode("Main Camera");
    camNode->transform.SetPosition({0, 0, -10});
    auto* cam = camNode->AddScript<engine::Camera>();
    canvas->renderMode = engine::Canvas::RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = engine::Ref<engine::Camera>(cam);
    canvas->planeDistance = 6;
    Frames(1);
    // The height visible at distance 6 is 2 * 6 * tan(half the field of view); dividing it by the
    // 1920 canvas units gives world units per canvas unit. A 60 degree view would give 6.93 /
    // 1920, about 0.0036.
    const float scale = 2 * 6 * std::tan(glm::radians(cam->fieldOfView) * 0.5f) / 1920;
    // The camera is at z -10 and the plane lies 6 in front of it, hence -4.
    EXPECT_NEAR(canvasNode->transform.position().z, -4, 1e-4f);
    EXPECT_NEAR(canvasNode->transform.lossyScale().x, scale, 1e-6f);
    EXPECT_EQ(rt->screenRect(), before);
    // The coin's world position projects back onto its screen rectangle's centre.
    engine::Vec3 onScreen = cam->WorldToScreenPoint(rt->node().transform.position());
    EXPECT_NEAR(onScreen.x, before.center().x, 0.05f);
    EXPECT_NEAR(onScreen.y, before.center().y, 0.05f);

    canvas->renderMode = engine::Canvas::RenderMode::ScreenSpaceOverlay;
    Frames(1);
    EXPECT_NEAR(canvasNode->transform.position().x, 540, 1e-4f);
    EXPECT_NEAR(canvasNode->transform.lossyScale().x, 1, 1e-6f);
}

}  // namespace
