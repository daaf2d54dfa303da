// GenericUI, PanelBase, ButtonOutlook, VibrationButton, SetValueWithAnim, TargetPanelUI, TextData.
#include <gtest/gtest.h>

#include "GameUiTest.h"
#include "engine/platform/haptics/Haptics.h"
#include "engine/render/Camera.h"
#include "game/data/CacheUtil.h"
#include "game/data/MainData.h"
#include "game/ui/ButtonOutlook.h"
#include "game/ui/GenericUI.h"
#include "game/ui/PanelBase.h"
#include "game/ui/SetValueWithAnim.h"
#include "game/ui/TargetPanelUI.h"
#include "game/ui/TextData.h"
#include "game/ui/VibrationButton.h"

using engine::LogLevel;
using engine::Vec2;
using engine::Vec3;

namespace {

// Shared ground for the widget tests: a MainData script, whose isVibration setting the panels
// obey, and a helper for live animators. Widgets are driven by direct calls or injected clicks,
// then checked through animator parameters, node activity, text and the haptic counter.
class PanelWidgetsTest : public GameUiTest {
protected:
    void SetUp() override {
        GameUiTest::SetUp();
        // The pulse counter is static and the tests compare absolute counts, so pulses from an
        // earlier test must not remain.
        engine::Haptics::Reset();
        data = AddNode("Data")->AddScript<MainData>();
    }
    // An animator on a live node with the test controller (parameters IsShow, IsOpen, Flag, Go).
    engine::Animator* AddAnimator(const std::string& name = "Panel") {
        // The node is built outside the scene and joins it only after the controller is set, so
        // the animator already has its controller and parameters when it goes live.
        auto root = std::make_unique<engine::Node>(name);
        auto* a = root->AddScript<engine::Animator>();
        a->controller = engine::Ref<engine::AnimatorController>(Controller("controllers/widgets.json"));
        eng->AddToScene(std::move(root), scene);
        return a;
    }
    MainData* data = nullptr;
};

// ---- GenericUI ----

TEST_F(PanelWidgetsTest, GenericUIWritesTheBoolParameters) {
    engine::Animator* a = AddAnimator();
    GenericUI::Show(a);
    EXPECT_TRUE(a->GetBool("IsShow"));
    GenericUI::Hide(a);
    EXPECT_FALSE(a->GetBool("IsShow"));

    // ShowToggle inverts the current value, so it starts from the false that Hide left behind.
    GenericUI::ShowToggle(a);
    EXPECT_TRUE(a->GetBool("IsShow"));
    GenericUI::ShowToggle(a);
    EXPECT_FALSE(a->GetBool("IsShow")) << "two toggles leave IsShow as it was";

    // PlayAnim writes true unless a value is passed. StopAnim and NameToggle below work on
    // whichever parameter is named.
    GenericUI::PlayAnim(a, "IsOpen");
    EXPECT_TRUE(a->GetBool("IsOpen"));
    GenericUI::PlayAnim(a, "IsOpen", false);
    EXPECT_FALSE(a->GetBool("IsOpen"));
    GenericUI::StopAnim(a, "Flag");
    EXPECT_FALSE(a->GetBool("Flag"));
    GenericUI::NameToggle(a, "Flag");
    EXPECT_TRUE(a->GetBool("Flag"));
    // The bools above read back at once, but a trigger acts through a transition, so the animator
    // gets one frame before its state is read.
    GenericUI::TriggerAnim(a, "Go");
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(), "Show") << "the trigger fired its transition";
}

TEST_F(PanelWidgetsTest, GenericUIOnAnEmptyReferenceFailsInsteadOfTouchingMemory) {
    engine::Ref<engine::Animator> none;
    EXPECT_THROW(GenericUI::Show(none), engine::MissingReference);
    EXPECT_THROW(GenericUI::ChangeText(engine::Ref<engine::Text>(), "x"), engine::MissingReference);
}

TEST_F(PanelWidgetsTest, ChangeTextFormatShowsMoneyBetweenPrefixAndPostfix) {
    engine::Node* canvas = MakeCanvas();
    auto* text = AddWidgetNode(canvas, "Price", {0, 0})->AddScript<engine::Text>();
    // With three arguments the last one is the postfix; with four, the prefix comes before it. The
    // amount goes through the money format: 1234 becomes 1.23k, while 840 stays as it is.
    GenericUI::ChangeTextFormat(text, "1234", " coins");
    EXPECT_EQ(text->text, "1.23k coins");
    GenericUI::ChangeTextFormat(text, "840", "$", "!");
    EXPECT_EQ(text->text, "$840!");
    GenericUI::ChangeText(text, "kept");
    // The whole string has to be a number: "12abc" is refused despite its leading digits, and so
    // is an empty string. The amount is parsed before the widget is written, which is why the old
    // text survives.
    EXPECT_THROW(GenericUI::ChangeTextFormat(text, "12abc", " coins"), std::invalid_argument);
    EXPECT_THROW(GenericUI::ChangeTextFormat(text, "", "$", "!"), std::invalid_argument);
    EXPECT_EQ(text->text, "kept") << "a text that is no number leaves the widget unchanged";
}

TEST_F(PanelWidgetsTest, FillAmountAndSprite) {
    engine::Node* canvas = MakeCanvas();
    auto* image = AddWidgetNode(canvas, "Bar", {0, 0})->AddScript<engine::Image>();
    GenericUI::UpdateFillAmount(image, 0.25f);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.25f);
    // An empty sprite is a valid value and leaves the image without one; only an empty reference
    // to the widget itself throws.
    GenericUI::SetSprite(image, engine::Ref<engine::Asset>());
    EXPECT_FALSE(image->sprite);
}

// ---- PanelBase ----

TEST_F(PanelWidgetsTest, PanelBaseOpensWithAPulseAndItsCloseButtonClosesIt) {
    engine::Node* canvas = MakeCanvas();
    engine::Animator* a = AddAnimator("Shop");
    engine::Button* close = AddButton(canvas, "Close", {0, 0});
    int sceneBound = 0;
    // This second PanelBase serves as a probe. Its GetDoubleReward gives a Medium pulse, so the
    // haptic counter shows whether the listener bound by name still runs after ButtonsSetup.
    auto* counter = AddNode("Counter")->AddScript<PanelBase>();  // any script with an operation
    ASSERT_TRUE(close->onClick.AddPersistentListener(*counter, "GetDoubleReward"));
    close->onClick.AddListener([&] { ++sceneBound; });  // run-time: removed by ButtonsSetup

    auto* panel = a->node().AddScript<PanelBase>();
    // Both references must be filled before the first frame, because OnStart attaches the close
    // listener to the button it finds here.
    panel->panelAnimator = engine::Ref<engine::Animator>(a);
    panel->closePanelButton = engine::Ref<engine::Button>(close);
    Frames(1);  // OnStart: ButtonsSetup
    // The one run-time listener left is the panel's own. The lambda added above was removed, which
    // sceneBound staying 0 confirms after the click.
    EXPECT_EQ(close->onClick.runtimeListenerCount(), 1);
    EXPECT_EQ(close->onClick.GetPersistentEventCount(), 1) << "listeners bound in the scene stay";

    panel->OpenPanel();
    EXPECT_TRUE(a->GetBool("IsOpen"));
    EXPECT_TRUE(panel->panelIsOpen);
    EXPECT_EQ(engine::Haptics::Count(engine::HapticType::Medium), 1);

    Click(*close);
    EXPECT_FALSE(a->GetBool("IsOpen"));
    EXPECT_FALSE(panel->panelIsOpen);
    EXPECT_EQ(sceneBound, 0);
    // One pulse came from OpenPanel and one from the probe, so closing through the button adds
    // none of its own.
    EXPECT_EQ(engine::Haptics::Count(engine::HapticType::Medium), 2) << "the scene-bound GetDoubleReward pulsed";
}

TEST_F(PanelWidgetsTest, PanelBaseRewardsAndVibrationSetting) {
    engine::Animator* a = AddAnimator("Gift");
    auto* panel = a->node().AddScript<PanelBase>();
    panel->panelAnimator = engine::Ref<engine::Animator>(a);
    panel->OpenPanel();
    // Both reward methods pulse, but only GetReward also closes the panel. With the pulse from
    // OpenPanel that makes the three counted below.
    panel->GetDoubleReward();
    EXPECT_TRUE(panel->panelIsOpen) << "the double reward leaves the panel open";
    EXPECT_TRUE(a->GetBool("IsOpen"));
    panel->GetReward();
    EXPECT_FALSE(panel->panelIsOpen);
    EXPECT_EQ(engine::Haptics::Count(engine::HapticType::Medium), 3);

    // The setting is read at the time of the pulse: the panel still opens, and the count stays at
    // 3.
    data->isVibration = false;
    panel->OpenPanel();
    EXPECT_TRUE(panel->panelIsOpen);
    EXPECT_EQ(engine::Haptics::Count(engine::HapticType::Medium), 3) << "no pulse while vibration is off";
}

// ---- ButtonOutlook ----

class ButtonOutlookTest : public PanelWidgetsTest {
protected:
    // A button "Buy" with children Price (with Coin below), Lock and Max, and three looks:
    // 0 price (Price, Coin), 1 locked (Lock; not interactable, red), 2 max (Max).
    ButtonOutlook* MakeOutlookButton(bool withButton = true, bool withOutlooks = true, int defaultId = 0) {
        // Builds the button detached and fills in its looks first, because ButtonOutlook applies
        // its default look on creation, when the tree joins the live canvas. The flags leave out
        // the Button or the looks to reach the two failure paths.
        engine::Node* canvas = MakeCanvas();
        auto root = std::make_unique<engine::Node>("Buy");
        root->AddScript<engine::RectTransform>();
        root->AddScript<engine::Image>();
        if (withButton) root->AddScript<engine::Button>();
        engine::Node* price = root->CreateChild("Price");
        engine::Node* coin = price->CreateChild("Coin");
        engine::Node* lock = root->CreateChild("Lock");
        engine::Node* max = root->CreateChild("Max");
        engine::Node* hidden = root->CreateChild("Hidden");
        // Inactive before creation, so it is not gathered into childObjects and no look touches
        // it.
        hidden->SetActive(false);
        auto* label = price->AddScript<engine::Text>();
        auto* o = root->AddScript<ButtonOutlook>();
        if (withOutlooks) {
            o->outlooks.resize(3);
            o->outlooks[0].gosToActivate = {engine::Ref<engine::Node>(price), engine::Ref<engine::Node>(coin)};
            // The empty second entry here, and the empty node in look 1, check that unfilled slots
            // in a list are passed over.
            o->outlooks[0].texts = {engine::Ref<engine::Text>(label), engine::Ref<engine::Text>()};
            o->outlooks[1].isInteractable = false;
            o->outlooks[1].color = {1, 0, 0, 1};
            o->outlooks[1].gosToActivate = {engine::Ref<engine::Node>(lock), engine::Ref<engine::Node>()};
            o->outlooks[2].gosToActivate = {engine::Ref<engine::Node>(max)};
        }
        o->defaultOutlookId = defaultId;
        // Taken before the move; the pointer stays good because the canvas then owns the same
        // node. Each call points buy at the newest button, and Shown looks only at that one.
        buy = root.get();
        canvas->AddChild(std::move(root));
        return o;
    }
    // Reads the node's own flag and ignores its parents, so Price/Coin can count as shown while
    // Price is hidden.
    bool Shown(const std::string& path) { return buy->Find(path)->activeSelf(); }
    engine::Node* buy = nullptr;
};

TEST_F(ButtonOutlookTest, CreationAppliesTheDefaultLook) {
    ButtonOutlook* o = MakeOutlookButton(true, true, 1);
    EXPECT_EQ(o->currentOutlookId, 1);
    ASSERT_NE(o->currentOutlook(), nullptr);
    // Look 1 sets the button's state as well as its children: interactable goes off and the image
    // turns red.
    EXPECT_FALSE(o->button->interactable);
    EXPECT_EQ(o->button->image()->color, (engine::Color{1, 0, 0, 1}));
    EXPECT_TRUE(Shown("Lock"));
    EXPECT_FALSE(Shown("Price"));
    EXPECT_FALSE(Shown("Max"));
    // Gathered once: every active node below the button, not the button, not the inactive one.
    EXPECT_EQ(o->childObjects.size(), 4u);
}

TEST_F(ButtonOutlookTest, IdsAreClampedAndSameIdIsSkippedUnlessForced) {
    struct Case {
        const char* name;
        int id;
        bool forced;
        int expectId;
        const char* shown;
    };
    const Case cases[] = {
        {"beyond the list applies the last", 7, false, 2, "Max"},
        {"negative applies the first", -3, false, 0, "Price/Coin"},
        {"middle", 1, false, 1, "Lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonOutlook* o = MakeOutlookButton(true, true, 2);
        // The button starts on look 2, and 7 is clamped to 2, the look already applied. Unforced,
        // that call would be skipped, so moving to look 0 first makes it do real work.
        if (c.expectId == 2) o->SetOutlook(0, false);  // move away so the last look applies again
        o->SetOutlook(c.id, c.forced);
        EXPECT_EQ(o->currentOutlookId, c.expectId);
        EXPECT_TRUE(Shown(c.shown));
    }
}

TEST_F(ButtonOutlookTest, NotForcedSameLookDoesNothingButSwitchingBackApplies) {
    ButtonOutlook* o = MakeOutlookButton();
    // Max belongs to look 2, so applying look 0 would hide it. While it stays visible, no look has
    // been applied.
    buy->Find("Max")->SetActive(true);  // a change the look does not know of
    o->SetOutlook(0, false);
    EXPECT_TRUE(Shown("Max")) << "the default look right after creation is not applied again";
    // Applying a look first hides every gathered child and then shows those it lists, so Max goes
    // away although look 1 never mentions it.
    o->SetOutlook(1, false);
    EXPECT_FALSE(Shown("Max"));
    o->SetOutlook(0, false);
    EXPECT_TRUE(Shown("Price"));
    EXPECT_TRUE(Shown("Price/Coin"));
    EXPECT_FALSE(Shown("Lock"));
    EXPECT_TRUE(o->button->interactable);
    buy->Find("Lock")->SetActive(true);
    // The current id is already 0, so only the forced flag makes this call hide Lock again.
    o->SetOutlook(0, true);
    EXPECT_FALSE(Shown("Lock")) << "forced applies the same look again";
}

TEST_F(ButtonOutlookTest, CurrentLookTextsAreAddressedByIndex) {
    ButtonOutlook* o = MakeOutlookButton();
    // The index counts within the texts of the current look, not over all looks. Entry 0 of look 0
    // is the Price label.
    o->ChangeCurrentOutlookText(0, "1.5k");
    auto* label = buy->Find("Price")->GetScript<engine::Text>();
    EXPECT_EQ(label->text, "1.5k");
    o->ChangeCurrentOutlookText(1, "ignored");  // empty entry
    o->ChangeCurrentOutlookText(5, "ignored");  // outside the list
    o->ChangeCurrentOutlookText(-1, "ignored");
    EXPECT_EQ(label->text, "1.5k");
    // Under look 2 even index 0 is out of range, so the label keeps its text.
    o->SetOutlook(2, false);
    o->ChangeCurrentOutlookText(0, "ignored");  // the max look has no texts
    EXPECT_EQ(label->text, "1.5k");
    EXPECT_EQ(log.Count("Outlooks not initialized"), 0);
}

TEST_F(ButtonOutlookTest, FailuresAreLoggedAndChangeNothing) {
    ButtonOutlook* empty = MakeOutlookButton(true, false);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Outlooks not initialized"));
    empty->SetOutlook(0, true);
    EXPECT_EQ(log.Count("Outlooks not initialized"), 2) << "on creation and on every SetOutlook";
    EXPECT_FALSE(empty->CheckInitialization());

    // Starts the count afresh, so the messages below belong to the button without a Button script.
    log.Clear();
    ButtonOutlook* noButton = MakeOutlookButton(false, true);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Button not attached for ButtonOutlook Buy"));
    EXPECT_FALSE(noButton->isButtonAttached);
    EXPECT_EQ(noButton->currentOutlook(), nullptr);
    // Max starts active and look 0 would have hidden it, so seeing it shows that the default look
    // was not applied.
    EXPECT_TRUE(Shown("Max")) << "nothing changed";
    noButton->SetOutlook(2, true);
    EXPECT_EQ(log.Count("Button not attached for ButtonOutlook Buy"), 2) << "tried again on each call";
}

// ---- VibrationButton ----

TEST_F(PanelWidgetsTest, VibrationButtonOpensTheStripAndSwitchesTheSetting) {
    engine::Node* canvas = MakeCanvas();
    engine::Animator* strip = AddAnimator("Strip");
    // Buttons first, then the script's fields, then its creation (the order a scene load gives).
    engine::Button* settings = AddButton(canvas, "SettingsButton", {0, 400});
    engine::Button* on = AddButton(canvas, "VibrationOn", {-300, 0});
    engine::Button* off = AddButton(canvas, "VibrationOff", {300, 0});
    auto holder = std::make_unique<engine::Node>("Vibration");
    auto* v = holder->AddScript<VibrationButton>();
    v->button = engine::Ref<engine::Button>(settings);
    v->buttonOn = engine::Ref<engine::Button>(on);
    v->buttonOff = engine::Ref<engine::Button>(off);
    v->animator = engine::Ref<engine::Animator>(strip);
    // Joining the scene creates the script, which attaches its listeners to the three buttons, so
    // all references have to be set by now.
    eng->AddToScene(std::move(holder), scene);

    data->isVibration = false;
    // Opening the strip also picks which of the two switches to show, from the setting as it is at
    // that moment. The click spans two frames, which gives the animator time to reach Show.
    Click(*settings);
    EXPECT_TRUE(v->isOpenedSettings);
    EXPECT_EQ(strip->GetCurrentStateName(), "Show");
    EXPECT_TRUE(on->node().activeSelf()) << "vibration off: the switch-on button shows";
    EXPECT_FALSE(off->node().activeSelf());

    Click(*on);
    EXPECT_TRUE(data->isVibration);
    EXPECT_FALSE(on->node().activeSelf());
    EXPECT_TRUE(off->node().activeSelf());
    // The live setting is true at this point, so reading false means the cache was not written and
    // the fallback came back.
    EXPECT_FALSE(CacheUtil::Get("isVibration", false)) << "the listeners do not store the setting";

    Click(*off);
    EXPECT_FALSE(data->isVibration);
    EXPECT_TRUE(on->node().activeSelf());

    // The same button closes the strip again: each press flips isOpenedSettings and the animation
    // follows it.
    Click(*settings);
    EXPECT_FALSE(v->isOpenedSettings);
    EXPECT_EQ(strip->GetCurrentStateName(), "Hide");
}

// ---- SetValueWithAnim ----

TEST_F(PanelWidgetsTest, CountingTextApproachesTheStoredValueGeometrically) {
    engine::Node* canvas = MakeCanvas();
    auto* text = AddWidgetNode(canvas, "Money", {0, 0})->AddScript<engine::Text>();
    text->text = "untouched";
    auto* counter = text->node().AddScript<SetValueWithAnim>();
    counter->valueName = "shownMoney";
    counter->valueText = engine::Ref<engine::Text>(text);

    // Nothing is stored under shownMoney yet, so target and shown value are equal and the text is
    // left alone.
    Frames(3);
    EXPECT_EQ(text->text, "untouched") << "no text is written while the value does not move";

    CacheUtil::Set("shownMoney", 1000.0);
    Frames(1);
    const double first = counter->currentValue;
    // Each frame covers the remaining distance times 0.1 times the frame time: 1000 * 0.1 / 60 is
    // about 1.67, and the next step is 998.33 * 0.1 / 60, about 1.664.
    EXPECT_NEAR(first, 1000 * 0.1 / 60, 1e-3) << "about 1.7 in the first frame at 60 frames per second";
    EXPECT_EQ(text->text, GenericUI::FormatMoney(first));

    double prev = first, prevStep = first;
    // Each step leaves 599/600 of the distance, so after these 600 frames the value is only near
    // 633. The strict comparisons hold because the remainder shrinks but never reaches zero.
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        const double step = counter->currentValue - prev;
        ASSERT_GT(step, 0);
        ASSERT_LT(step, prevStep) << "it slows down as it nears the value";
        ASSERT_LT(counter->currentValue, 1000.0) << "it never jumps to the value";
        prevStep = step;
        prev = counter->currentValue;
    }
    EXPECT_NEAR(counter->curValue, counter->currentValue, 0);

    CacheUtil::Set("shownMoney", 0.0);
    Frames(1);
    // The distance to zero is now the whole shown value, so the first step down is about 633 * 0.1
    // / 60, roughly 1.05.
    EXPECT_NEAR(counter->currentValue, prev - 0.1 / 60 * prev, 1e-4) << "down by the same rule";
}

// ---- TargetPanelUI ----

TEST_F(PanelWidgetsTest, TargetPanelFollowsAWorldPointAndHidesUntilMoved) {
    engine::Node* cam = AddNode("Main Camera");
    // The test reads its expected point through Camera::main(), so the scene needs a camera tagged
    // as the main one.
    cam->SetTag("MainCamera");
    cam->transform.SetPosition({0, 0, -10});
    cam->AddScript<engine::Camera>();
    engine::Node* canvas = MakeCanvas();
    engine::Node* pointer = AddWidgetNode(canvas, "Pointer", {0, 0});

    auto holder = std::make_unique<engine::Node>("Target");
    auto* t = holder->AddScript<TargetPanelUI>();
    // Set before the holder joins the scene, because initialisation already hides the target.
    t->target = engine::Ref<engine::Node>(pointer);
    eng->AddToScene(std::move(holder), scene);
    EXPECT_EQ(TargetPanelUI::Instance(), t);
    EXPECT_FALSE(pointer->activeSelf()) << "hidden after initialisation";

    engine::Node* world = AddNode("Thing");
    world->transform.SetPosition({1, 2, 0});
    t->Move(world->transform);
    EXPECT_TRUE(pointer->activeSelf());
    // The pointer's transform is compared directly with screen coordinates: Move projects the
    // world point through the main camera and puts the pointer there.
    Vec3 expect = engine::Camera::main()->WorldToScreenPoint({1, 2, 0});
    EXPECT_NEAR(pointer->transform.position().x, expect.x, 1e-3);
    EXPECT_NEAR(pointer->transform.position().y, expect.y, 1e-3);
    t->SetDisabled();
    EXPECT_FALSE(pointer->activeSelf());

    // A second instance does not replace the first; it is destroyed, and the log message names its
    // node.
    auto second = std::make_unique<engine::Node>("Target2");
    second->AddScript<TargetPanelUI>()->target = engine::Ref<engine::Node>(pointer);
    eng->AddToScene(std::move(second), scene);
    EXPECT_TRUE(log.Contains("Destroying Target2, caused by one singleton instance"));
}

// ---- TextData ----

TEST_F(PanelWidgetsTest, TextDataKeepsTheAuthoredDialogue) {
    auto* t = engine::AssetDatabase::Current().Load<TextData>("texts/wedding.json");
    // The counts are fields of their own beside the lists, so the file has to keep them in step:
    // answerCount is 2 and answers holds two entries.
    EXPECT_EQ(t->firstTextCount, 2);
    EXPECT_EQ(t->answerCount, 2);
    EXPECT_EQ(t->preQuestionPerson, (std::vector<std::string>{"Mum", "Dad"}));
    ASSERT_EQ(t->answers.size(), 2u);
    EXPECT_EQ(t->answers[0].answerText, "Yes");
    // The effect of an answer is signed, so a choice can also lower the relationship.
    EXPECT_EQ(t->answers[1].relationShipEffect, -1);
    EXPECT_EQ(t->answers[0].afterQuestionText, (std::vector<std::string>{"Wonderful!"}));
}

}  // namespace
