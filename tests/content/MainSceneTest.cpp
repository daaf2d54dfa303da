// The shipped main scene (content/scenes/main.json) played headless: every panel binds, opens
// and closes through its controller, lies on the screen, and its buttons are reachable by a tap.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/CacheUtil.h"
#include "game/data/MainData.h"
#include "game/flow/GameManager.h"
#include "game/ui/GeneratedUI.h"
#include "game/ui/UIManager.h"
#include "support/TestEngine.h"

namespace {

// Depth-first search in child order that tests the root itself first, so the first match wins when
// names repeat. It does not look at active flags, so a switched-off button is found as well. The
// result is null when nothing matches.
engine::Node* FindBelow(engine::Node& root, const std::string& name) {
    if (root.name() == name) return &root;
    for (auto& c : root.children())
        if (engine::Node* f = FindBelow(*c, name)) return f;
    return nullptr;
}

// Calls fn on a node before its children and skips the whole subtree of a node that is switched
// off. Only each node's own flag is read, so the ancestors of the starting node are not checked.
void WalkActive(engine::Node& n, const std::function<void(engine::Node&)>& fn) {
    if (!n.activeSelf()) return;
    fn(n);
    for (auto& c : n.children()) WalkActive(*c, fn);
}

}  // namespace

// Each test gets a freshly loaded scene from SetUp, then moves it on with Frames or Seconds.
// Animations and delayed actions need that stepping before their results can be checked.
class MainSceneTest : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }

    void SetUp() override {
        EngineTest::SetUp();
        Launch();
    }

    void Launch() {
        engine::SceneLoader::InstallProject();
        eng->LoadScene(0);
        scene = eng->activeScene();
        Frames(2);
    }

    // Turns seconds into whole frames, rounding to the nearest. With a dt of 1/60, 0.4 s gives 24
    // frames; without the added half, a quotient of 23.999 would be cut to 23.
    void Seconds(double s) { Frames(static_cast<int>(s / dt + 0.5)); }

    engine::Node& Panel(const std::string& name) {
        engine::Node* n = eng->FindNode(name);
        EXPECT_NE(n, nullptr) << name;
        return *n;
    }
    // Searches only below the given panel, so the same node name in another panel cannot be picked
    // up by mistake.
    engine::Node& In(const std::string& panel, const std::string& name) {
        engine::Node* n = FindBelow(Panel(panel), name);
        EXPECT_NE(n, nullptr) << panel << "/" << name;
        return *n;
    }
    static engine::Vec2 Centre(engine::Node& n) { return n.GetScript<engine::RectTransform>()->screenRect().center(); }
    void TapOn(engine::Node& n) {
        Tap(Centre(n));
        Frames(1);
    }
    static engine::Animator& AnimatorOf(engine::Node& panel) { return *panel.GetScript<engine::Animator>(); }
    // A panel's state is read from the scale of its first child, not of the panel node, so that
    // child has to stay the animated one. Shown allows a little rounding while Hidden wants
    // exactly zero; a panel halfway through its animation is neither.
    static bool Shown(engine::Node& panel) { return panel.GetChild(0)->transform.localScale().x > 0.99f; }
    static bool Hidden(engine::Node& panel) { return panel.GetChild(0)->transform.localScale().x == 0; }
    // The names come from the generated contract, so a panel added there is covered by the loops
    // below without a change to these tests.
    static std::vector<std::string> PanelNames() {
        std::vector<std::string> out;
        for (auto& pc : GeneratedUI::Contract()) out.push_back(pc.name);
        return out;
    }
};

TEST_F(MainSceneTest, StartsCleanlyWithTapToStartAndTheSideButtonsShownAndTheStatusBarHidden) {
    // Read before any more time passes, so the log checked here covers the launch and its first
    // two frames. The two phrases fail the test at whatever level they are logged.
    for (auto& line : log.Lines()) {
        EXPECT_NE(line.level, engine::LogLevel::Warning) << line.text;
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
        EXPECT_EQ(line.text.find("Cant init"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("No panel animator"), std::string::npos) << line.text;
    }
    Seconds(0.5);
    EXPECT_TRUE(Shown(Panel("TapToStartPanel")));
    EXPECT_EQ(In("TapToStartPanel", "TapToPlayText").GetScript<engine::Text>()->text, "TAP TO PLAY");
    // The side buttons follow the tap-to-start panel.
    EXPECT_TRUE(Shown(Panel("SideBoostButtonPanel")));
    for (const std::string& name : PanelNames())
        if (name != "TapToStartPanel" && name != "SideBoostButtonPanel") { EXPECT_TRUE(Hidden(Panel(name))) << name << " should start hidden"; }
}

// Every panel opens to full size and closes back to its hidden Idle state through "IsShow",
// and once open, all that it draws lies on the screen.
TEST_F(MainSceneTest, EveryPanelOpensOnScreenAndClosesThroughIsShow) {
    const engine::Vec2 screen(static_cast<float>(eng->screenWidth()), static_cast<float>(eng->screenHeight()));
    for (const std::string& name : PanelNames()) {
        SCOPED_TRACE(name);
        engine::Node& panel = Panel(name);
        engine::Animator& anim = AnimatorOf(panel);
        // The flag is set straight on the animator, so this tests the controller and its clips
        // without UIManager.
        anim.SetBool("IsShow", true);
        Seconds(0.4);
        EXPECT_TRUE(Shown(panel));
        // Not every panel has a Window. Where there is one it must reach full scale, which is
        // stricter than the 0.99 that Shown accepts.
        if (engine::Node* window = FindBelow(panel, "Window")) { EXPECT_FLOAT_EQ(window->transform.localScale().x, 1); }
        WalkActive(panel, [&](engine::Node& n) {
            auto* g = n.GetScript<engine::Graphic>();
            // Nodes without a Graphic draw nothing, so a plain layout container may reach past the
            // screen edge. Drawn ones get one unit of slack for rounding.
            if (!g) return;
            engine::Rect r = n.GetScript<engine::RectTransform>()->screenRect();
            EXPECT_GE(r.x, -1) << n.Path();
            EXPECT_GE(r.y, -1) << n.Path();
            EXPECT_LE(r.x + r.width, screen.x + 1) << n.Path();
            EXPECT_LE(r.y + r.height, screen.y + 1) << n.Path();
        });
        anim.SetBool("IsShow", false);
        Seconds(0.4);
        EXPECT_TRUE(Hidden(panel));
        EXPECT_EQ(anim.GetCurrentStateName(), "Idle");
    }
}

// A tap on the middle of any shown button lands on that button, not on a label or a card
// drawn over it.
TEST_F(MainSceneTest, EveryShownButtonIsTheTopHitAtItsCentre) {
    auto* events = engine::EventSystem::current();
    ASSERT_NE(events, nullptr);
    for (const std::string& name : PanelNames()) {
        SCOPED_TRACE(name);
        engine::Node& panel = Panel(name);
        AnimatorOf(panel).SetBool("IsShow", true);
        Seconds(0.4);
        WalkActive(panel, [&](engine::Node& n) {
            // Returning here skips this node only; the walk still goes on to its children.
            if (!n.GetScript<engine::Button>() || !n.activeInHierarchy()) return;
            // The settings strip's buttons are reached by opening the strip (the next test).
            if (n.name() == "SettingsAnimation") return;
            auto hits = events->RaycastAll(Centre(n));
            ASSERT_FALSE(hits.empty()) << n.Path();
            engine::Node* top = hits.front().node.get();
            bool onButton = false;
            // The climb from the hit node to the root lets a hit on the button's own label or icon
            // count, because the button is then one of its ancestors. A hit on a sibling drawn
            // over it never meets the button and fails.
            for (engine::Node* p = top; p; p = p->parent()) onButton |= p == &n;
            EXPECT_TRUE(onButton) << n.Path() << " is covered by " << (top ? top->Path() : "nothing");
        });
        // Closed again so that this panel does not lie over the next one's buttons.
        AnimatorOf(panel).SetBool("IsShow", false);
        Seconds(0.4);
    }
}

TEST_F(MainSceneTest, ATapAnywhereStarts) {
    const float w = static_cast<float>(eng->screenWidth()), h = static_cast<float>(eng->screenHeight());
    const engine::Vec2 points[] = {{w * 0.5f, h * 0.5f}, {20, 20}, {w - 20, h - 20}, {w * 0.5f, h * 0.2f}};
    for (engine::Vec2 p : points) {
        SCOPED_TRACE(testing::Message() << "tap at " << p.x << "," << p.y);
        Seconds(0.5);
        Tap(p);
        Frames(2);
        EXPECT_EQ(MainData::Instance()->gameState, MainData::GameState::PlayingAnimation);
        // Only two frames have passed since the tap, so a hide that plays out over a longer time
        // would fail here.
        EXPECT_TRUE(Hidden(Panel("TapToStartPanel")));
        Seconds(0.5);
        EXPECT_TRUE(Shown(Panel("PlayerStatusPanel")));
        // Back to the start screen for the next point.
        UIManager::Instance()->ShowTapToStartPanel();
        // The state is put back by hand so that the next point's check for PlayingAnimation cannot
        // pass on the value left by this one.
        MainData::Instance()->gameState = MainData::GameState::TapToStartWindow;
    }
}

TEST_F(MainSceneTest, StatusBarCountsTheMoneyAndTheSettingsStripSwitchesVibration) {
    Seconds(0.5);
    Tap({540, 960});
    // The text is read only after three seconds, so the test fixes the final amount and not the
    // steps on the way.
    Seconds(3);
    EXPECT_EQ(In("PlayerStatusPanel", "MoneyText").GetScript<engine::Text>()->text, "200");

    engine::Node& strip = In("PlayerStatusPanel", "SettingsAnimation");
    engine::Node& off = In("PlayerStatusPanel", "VibrationOffButton");
    engine::Node& on = In("PlayerStatusPanel", "VibrationOnButton");
    TapOn(In("PlayerStatusPanel", "SettingsButton"));
    Seconds(0.3);
    EXPECT_EQ(AnimatorOf(strip).GetCurrentStateName(), "Show");
    // While vibration is on, the strip offers only the off button; each tap swaps the two. This is
    // an ASSERT because the next step taps that button.
    ASSERT_TRUE(off.activeInHierarchy());
    EXPECT_FALSE(on.activeInHierarchy());

    TapOn(off);
    EXPECT_FALSE(MainData::Instance()->isVibration);
    // The fallback is the opposite of the expected value, so a setting that was never stored fails
    // the check. The later check for true passes false for the same reason.
    EXPECT_FALSE(CacheUtil::Get("isVibration", true));
    ASSERT_TRUE(on.activeInHierarchy());
    EXPECT_FALSE(off.activeInHierarchy());

    TapOn(on);
    EXPECT_TRUE(MainData::Instance()->isVibration);
    EXPECT_TRUE(CacheUtil::Get("isVibration", false));

    TapOn(In("PlayerStatusPanel", "SettingsButton"));
    Seconds(0.3);
    // The second tap on the same button folds the strip. It closes along y, whereas the panels are
    // judged by their x scale.
    EXPECT_EQ(strip.transform.localScale().y, 0);
}

TEST_F(MainSceneTest, RewardPanelShowsTheLevelAndItsPlainButtonPaysAfterTheDelay) {
    UIManager::Instance()->ShowLevelRewardPanel(3);
    Seconds(0.5);
    EXPECT_EQ(In("LevelRewardPanel", "LevelRewardTitleText").GetScript<engine::Text>()->text, "LEVEL 1");
    EXPECT_EQ(In("LevelRewardPanel", "LevelRewardMoneyText").GetScript<engine::Text>()->text, "600");
    engine::Node& claim = In("LevelRewardPanel", "LevelRewardButton");
    // The plain button must still be off after half a second and on by three and a half, which
    // brackets its delay without fixing the exact moment.
    EXPECT_FALSE(claim.activeInHierarchy());
    Seconds(3);
    ASSERT_TRUE(claim.activeInHierarchy());
    TapOn(claim);
    // 800 is the 600 shown on the panel added to a starting balance of 200, the amount the status
    // bar test reads.
    EXPECT_DOUBLE_EQ(MainData::Instance()->money, 800);
    EXPECT_EQ(MainData::Instance()->currentLevel, 1);
    // One frame after the tap the panel has had no time to grow, so the flag is checked instead of
    // the scale.
    EXPECT_TRUE(AnimatorOf(Panel("TapToStartPanel")).GetBool("IsShow"));
}

TEST_F(MainSceneTest, LosePanelRestartShowsTapToStartAgain) {
    // The start panel is hidden first, so finding it shown at the end proves that the restart
    // button brought it back.
    UIManager::Instance()->HideTapToStartPanel(true);
    UIManager::Instance()->ShowGameOverPanel();
    Seconds(0.5);
    TapOn(In("LevelLosePanel", "LevelLoseRestartButton"));
    Seconds(0.5);
    EXPECT_TRUE(Hidden(Panel("LevelLosePanel")));
    EXPECT_TRUE(Shown(Panel("TapToStartPanel")));
}
