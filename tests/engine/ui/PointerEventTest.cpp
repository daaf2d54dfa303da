/*
 * Drives injected pointer input through whole frames and checks which widget reacts: buttons,
 * toggles, sliders, masked children and plain event handlers. Injecting only queues the input, so
 * a frame has to run before a test looks at the result. On the 1080 x 1920 screen a canvas unit is
 * one pixel and the centre is (540, 960), which is how widget offsets turn into the tap points
 * used here. Listeners write to local counters or lists, while script probes record the calls that
 * reach their node.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/content/ScriptType.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Mask.h"
#include "engine/ui/PointerEventSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using engine::Vec2;

// Registration stands at file scope, outside the unnamed namespace that holds the tests.
ENGINE_REGISTER_SCRIPT(UiProbe)

namespace {

// Records the pointer events delivered to its node.
class PointerSpy : public engine::Script, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
    ENGINE_SCRIPT(PointerSpy)
public:
    std::vector<std::string> events;
    // Keeps the name of the node that was hit, so a test can tell whether the press landed on the
    // spy's own node.
    void OnPointerDown(const engine::PointerEventData& e) override { events.push_back("down " + e.hitNode->name()); }
    void OnPointerUp(const engine::PointerEventData&) override { events.push_back("up"); }
};

class PointerEventTest : public UiTest {
protected:
    // Leaves the pointer down when it returns; a matching Release ends the press. Tests that need
    // both in one frame inject them directly instead.
    void Press(Vec2 p) {
        engine::Input::InjectPointerDown(p);
        Frames(1);
    }
    void Release(Vec2 p) {
        engine::Input::InjectPointerUp(p);
        Frames(1);
    }
    // Shared by all buttons from CountingButton, so a test that makes several in turn has to set
    // it back to 0 itself.
    int clicks = 0;
    engine::Button* CountingButton(const std::string& name, Vec2 pos, Vec2 size = {200, 100}, engine::Node* parent = nullptr) {
        auto* b = AddButton(name, parent, pos, size);
        b->onClick.AddListener([this] { ++clicks; });
        return b;
    }
};

}  // namespace

// The unnamed namespace is closed around this line so that the registration sits at global scope.
// PointerSpy can still be named here, because members of an unnamed namespace are visible in the
// scope around it.
ENGINE_REGISTER_SCRIPT(PointerSpy)

namespace {

// Bound calls are found by name on the target script, code listeners are plain callables, and one
// tap runs the bound ones first.
TEST_F(PointerEventTest, AClickRunsBoundCallsThenCodeListenersAndRemoveAllKeepsTheBoundOnes) {
    auto* probe = AddNode("Managers")->AddScript<UiProbe>();
    auto* button = AddButton("TapToPlayButton", nullptr, {0, 0}, {300, 120});
    ASSERT_TRUE(button->onClick.AddPersistentListener(*probe, "Tapped"));
    ASSERT_TRUE(button->onClick.AddPersistentListener(*probe, "Take", true));
    // An unknown operation is refused with false and not added, which is why the persistent count
    // further down is 2 and not 3.
    EXPECT_FALSE(button->onClick.AddPersistentListener(*probe, "NoSuchOp"));
    std::vector<std::string> order;
    button->onClick.AddListener([&] { order.push_back("code 1"); });
    // Reads the probe at the moment it runs: a 2 in the text proves that both bound calls had
    // finished by then.
    button->onClick.AddListener([&] { order.push_back("code 2 after " + std::to_string(probe->calls.size())); });

    Tap(Centre());
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Tapped", "Take(true)"}));
    EXPECT_EQ(order, (std::vector<std::string>{"code 1", "code 2 after 2"}));

    button->onClick.RemoveAllListeners();
    EXPECT_EQ(button->onClick.GetPersistentEventCount(), 2);
    EXPECT_EQ(button->onClick.runtimeListenerCount(), 0);
    Tap(Centre());
    // The second tap adds two bound calls, making 4, while order stays at 2 because its listeners
    // are gone.
    EXPECT_EQ(probe->calls.size(), 4u);
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(PointerEventTest, HiddenDisabledOrNonInteractableButtonsIgnoreTaps) {
    struct Case {
        const char* name;
        std::function<void(engine::Button&, engine::Node& holder)> hide;
    };
    // Each entry switches off one thing only. The setter and the bare field are separate entries
    // because writing the field does not pass through SetInteractable, and the tap has to respect
    // both.
    const Case cases[] = {
        {"inactive node", [](engine::Button& b, engine::Node&) { b.node().SetActive(false); }},
        {"inactive parent", [](engine::Button&, engine::Node& h) { h.SetActive(false); }},
        {"zero-scaled parent",
         [](engine::Button&, engine::Node& h) {
             h.transform.SetLocalScale({0, 0, 0});
         }},
        {"zero-scaled in x and y only",
         [](engine::Button&, engine::Node& h) {
             h.transform.SetLocalScale({0, 0, 1});
         }},
        {"not interactable", [](engine::Button& b, engine::Node&) { b.SetInteractable(false); }},
        {"interactable field off", [](engine::Button& b, engine::Node&) { b.interactable = false; }},
        {"button script disabled", [](engine::Button& b, engine::Node&) { b.SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        // Every case gets its own full-screen holder, so hiding the parent touches nothing else.
        auto* holder = AddRect(std::string("Panel ") + c.name, nullptr, {0, 0}, {1080, 1920});
        auto* b = CountingButton(c.name, {0, 0}, {200, 100}, &holder->node());
        Tap(Centre());
        ASSERT_EQ(clicks, 1) << c.name << ": the visible button must click first";
        c.hide(*b, holder->node());
        Tap(Centre());
        EXPECT_EQ(clicks, 1) << c.name;
        clicks = 0;
        // Clears the panel at once, so the next case does not stack its button on top of this one.
        eng->DestroyImmediate(&holder->node());
    }
}

// A is centred on x = 540 - 300 = 240 and B on 840. A click needs press and release on the same
// button, and neither the pressed nor the released one may count otherwise.
TEST_F(PointerEventTest, PressOnOneButtonAndReleaseOnAnotherIsNoClick) {
    int a = 0, b = 0;
    AddButton("A", nullptr, {-300, 0}, {200, 100})->onClick.AddListener([&] { ++a; });
    AddButton("B", nullptr, {300, 0}, {200, 100})->onClick.AddListener([&] { ++b; });
    Press({240, 960});
    Release({840, 960});
    EXPECT_EQ(a + b, 0);
    // Released off any widget: no click either.
    Press({240, 960});
    Release({540, 100});
    EXPECT_EQ(a + b, 0);
    // Press and release in the same frame over one button is a click.
    engine::Input::InjectPointerDown({840, 960});
    // The pointer moves by 10 pixels each way but stays inside B, which spans x 740 to 940 and y
    // 910 to 1010.
    engine::Input::InjectPointerUp({850, 970});
    Frames(1);
    EXPECT_EQ(b, 1);
}

TEST_F(PointerEventTest, TheTopMostOfOverlappingButtonsGetsTheClick) {
    int under = 0, over = 0, child = 0;
    AddButton("Under", nullptr, {0, 0}, {400, 400})->onClick.AddListener([&] { ++under; });
    auto* top = AddButton("Over", nullptr, {0, 0}, {200, 200});
    top->onClick.AddListener([&] { ++over; });
    Tap(Centre());
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    // Under reaches from x = 340 to 740 and Over only from 440 to 640, so x = 690 misses Over.
    Tap({540 + 150, 960});  // only the lower one there
    EXPECT_EQ(under, 1);

    // A child drawn after its parent is on top of it.
    AddButton("Child", &top->node(), {0, 0}, {50, 50})->onClick.AddListener([&] { ++child; });
    Tap(Centre());
    EXPECT_EQ(child, 1);
    EXPECT_EQ(over, 1);

    // A text inside a button has no handler: the click goes to the button.
    auto* label = AddRect("Label", &top->node(), {0, 60}, {100, 30})->node().AddScript<engine::Text>();
    label->text = "Play";
    // y = 1020 lies on the label and on Over but above Child, which ends at 985, so the click
    // passes from the label up to its parent button.
    Tap({540, 960 + 60});
    EXPECT_EQ(over, 2);

    // A canvas with a higher sorting order is above this one.
    engine::Node* popupCanvas = AddNode("PopupCanvas");
    popupCanvas->AddScript<engine::Canvas>()->sortingOrder = 10;
    int popup = 0;
    AddButton("Popup", popupCanvas, {0, 0}, {100, 100})->onClick.AddListener([&] { ++popup; });
    Tap(Centre());
    EXPECT_EQ(popup, 1);
    EXPECT_EQ(child, 1);
}

// The viewport covers y 860 to 1060 and the row y 1010 to 1210. The tap at 1040 is in both, and
// the one at 1140 is on the row but clipped away.
TEST_F(PointerEventTest, AMaskClipsHitsOnItsChildren) {
    auto* maskImage = AddImage("Viewport", nullptr, {0, 0}, {200, 200});
    maskImage->node().AddScript<engine::Mask>()->showMaskGraphic = false;
    maskImage->raycastTarget = false;
    auto* inside = CountingButton("Row", {0, 150}, {200, 200}, &maskImage->node());  // spans y 50..250 in the viewport
    Tap({540, 960 + 80});                                                            // inside both
    EXPECT_EQ(clicks, 1);
    Tap({540, 960 + 180});  // on the row, outside the viewport
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(engine::PointerEventSystem::Current()->IsPointOverUI({540, 960 + 180}));

    // The mask scope and the nesting are what the renderer draws from.
    const auto& masks = canvas->masks();
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0].graphic, maskImage);
    // The scope is a half-open range of draw orders that starts at the mask's own graphic and ends
    // one past its last child: with the viewport at 0 and the row at 1 it runs from 0 to 2.
    EXPECT_EQ(masks[0].firstGraphic, maskImage->drawOrder());
    EXPECT_EQ(masks[0].endGraphic, inside->image()->drawOrder() + 1);
    // An index into masks(). The mask's own graphic has -1, although it opens the range, because
    // it is not clipped by itself.
    EXPECT_EQ(inside->image()->maskIndex(), 0);
    EXPECT_EQ(maskImage->maskIndex(), -1);

    // Without the mask the row is hit everywhere.
    maskImage->GetScript<engine::Mask>()->SetEnabled(false);
    Tap({540, 960 + 180});
    EXPECT_EQ(clicks, 2);
}

// Hits come back front to back. The pointer counts as over the UI while at least one hit is not
// excluded: leaving out Background still leaves Icon, and leaving out both leaves nothing.
TEST_F(PointerEventTest, PointerOverUiWithExcludedNodeNamesAndRaycastOrder) {
    auto* bg = AddImage("Background", nullptr, {0, 0}, {1080, 1920});
    AddImage("Icon", nullptr, {0, 0}, {100, 100});
    engine::Node* es = AddNode("EventSystem");
    auto* events = es->AddScript<engine::EventSystem>();
    ASSERT_EQ(engine::EventSystem::current(), events);

    // IsPointerOverUI takes no point, so the pointer itself has to be moved there first, whereas
    // RaycastAll is given one.
    engine::Input::InjectPointerMove({540, 960});
    Frames(1);
    auto hits = events->RaycastAll({540, 960});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].node->name(), "Icon");
    EXPECT_EQ(hits[1].node->name(), "Background");
    EXPECT_TRUE(events->IsPointerOverUI());
    EXPECT_TRUE(events->IsPointerOverUI({"Background"}));
    EXPECT_FALSE(events->IsPointerOverUI({"Background", "Icon"}));

    engine::Input::InjectPointerMove({100, 100});  // only the background there
    Frames(1);
    EXPECT_TRUE(events->IsPointerOverUI());
    EXPECT_FALSE(events->IsPointerOverUI({"Background"}));
    // Takes effect on the next query, with no frame or pointer move in between.
    bg->raycastTarget = false;
    EXPECT_FALSE(events->IsPointerOverUI());
}

// The release happens far outside the widget, at the screen corner, yet goes to the handler that
// took the press, so a press is always paired with its end here.
TEST_F(PointerEventTest, HandlersOnTheHitWidgetGetPressAndRelease) {
    auto* img = AddImage("Flash", nullptr, {0, 0}, {200, 200});
    auto* spy = img->node().AddScript<PointerSpy>();
    Press(Centre());
    Release({0, 0});
    EXPECT_EQ(spy->events, (std::vector<std::string>{"down Flash", "up"}));
}

// The toggle starts switched on, so the first tap reports false and the second true.
TEST_F(PointerEventTest, ToggleAndSliderFollowThePointer) {
    auto* t = AddImage("Toggle", nullptr, {0, 400}, {100, 100})->node().AddScript<engine::Toggle>();
    std::vector<bool> states;
    t->onValueChanged.AddListener([&](bool on) { states.push_back(on); });
    Tap({540, 1360});
    Tap({540, 1360});
    EXPECT_EQ(states, (std::vector<bool>{false, true}));

    auto* s = AddImage("Slider", nullptr, {0, -400}, {1000, 50})->node().AddScript<engine::Slider>();
    s->maxValue = 10;
    std::vector<float> values;
    s->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    // The track is 1000 wide and centred on 540, so it begins at x = 40. A press 250 along it
    // gives a quarter of 10, which is 2.5; the drag gives 7.5, and the release at the far end
    // gives the third change, 10.
    Press({40 + 250, 560});
    engine::Input::InjectPointerMove({40 + 750, 560});
    Frames(1);
    Release({40 + 1000, 560});
    EXPECT_EQ(values.size(), 3u);
    // at() throws if fewer values arrived, where plain indexing would read past the end after the
    // failed size check.
    EXPECT_NEAR(values.at(0), 2.5f, 1e-3f);
    EXPECT_NEAR(values.at(1), 7.5f, 1e-3f);
    EXPECT_NEAR(s->value, 10, 1e-3f);
}

TEST_F(PointerEventTest, AListenerThatThrowsIsLoggedAndTheOthersRun) {
    auto* b = AddButton("B", nullptr, {0, 0}, {200, 100});
    int after = 0;
    // Added first on purpose: the second listener can only run if the call loop carries on after
    // the exception.
    b->onClick.AddListener([] { throw std::runtime_error("boom"); });
    b->onClick.AddListener([&] { ++after; });
    Tap(Centre());
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom"));
}

}  // namespace
