// The UI manager over the twelve-panel scene, driven through injected pointer input.
#include <gtest/gtest.h>

#include <functional>

#include "GameUiTest.h"
#include "engine/ui/Toggle.h"
#include "game/data/MainData.h"
#include "game/flow/GameManager.h"
#include "game/ui/GenericUI.h"
#include "game/ui/UIManager.h"

using engine::LogLevel;
using engine::Vec3;

namespace {

// Drives the UI manager through its own calls and through simulated clicks, then checks animator
// flags, node scales, active flags and log lines. Every test first calls Start, which loads the
// panels, stores the manager in `ui` and runs thirty frames, so `ui` is null before that call and
// the tests begin from a settled scene. Clicks reach GameManager's handlers, whose debug lines are
// counted to tell which one ran. Panels with a `currentAnimator` are judged by "IsShow" and the
// state name, the reward and lose panels by the scale of their root's first child.
class UIManagerTest : public GameUiTest {
protected:
    void SetUp() override {
        GameUiTest::SetUp();
        GameManager::isDebug = true;  // its handler lines show which buttons ran
    }
    // `edit` is handed to LoadPanels to change the scene's JSON, so a test can break or extend a
    // panel. The null check is an EXPECT because gtest's ASSERT macros only work in functions
    // returning void; a missing manager is therefore reported but does not stop the test here.
    UIManager* Start(const std::function<void(engine::Json&)>& edit = {}) {
        LoadPanels(edit);
        ui = UIManager::Instance();
        EXPECT_NE(ui, nullptr);
        Frames(30);  // GameManager's start shows the tap-to-start panel; its animation ends
        return ui;
    }
    // Wait until `seconds` of game time have passed.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds / dt + 0.5)); }
    static float ScaleX(engine::Node* n) { return n->transform.localScale().x; }
    // Relies on the debug switch from SetUp. The count runs over everything logged since the last
    // clear, so a test that expects no further call checks for the same number again.
    int Handled(const std::string& line) { return log.Count("GameManager: " + line); }

    UIManager* ui = nullptr;
};

TEST_F(UIManagerTest, TapOnTapToStartStartsTheLevel) {
    Start();
    auto& tap = ui->tapToStartPanel;
    // These are ASSERTs because the click below proves nothing unless the panel is showing and the
    // game is waiting for the tap.
    ASSERT_TRUE(tap.currentAnimator->GetBool("IsShow"));
    ASSERT_EQ(MainData::Instance()->gameState, MainData::GameState::TapToStartWindow);
    EXPECT_FALSE(ui->playerStatusPanel.currentAnimator->GetBool("IsShow")) << "the status bar starts hidden";

    Click(*tap.tapToPlayButton);
    EXPECT_EQ(Handled("OnClick_TapToStart"), 1);
    EXPECT_EQ(MainData::Instance()->gameState, MainData::GameState::PlayingAnimation);
    EXPECT_FALSE(tap.currentAnimator->GetBool("IsShow"));
    EXPECT_EQ(tap.currentAnimator->GetCurrentStateName(), "Idle") << "hidden at once";
    EXPECT_TRUE(ui->playerStatusPanel.currentAnimator->GetBool("IsShow"));
    EXPECT_TRUE(ui->playerStatusPanel.settingsArea->activeSelf());
    EXPECT_TRUE(ui->playerStatusPanel.moneyArea->activeSelf());
}

TEST_F(UIManagerTest, InitializeAddsOneListenerToEachWiredButton) {
    Start();
    // Exactly one listener rules out both a button left unwired and one wired twice, which would
    // run its handler twice for each click.
    EXPECT_EQ(ui->tapToStartPanel.tapToPlayButton->onClick.runtimeListenerCount(), 1);
    EXPECT_EQ(ui->levelRewardPanel.levelRewardButton->onClick.runtimeListenerCount(), 1);
    EXPECT_EQ(ui->levelRewardPanel.levelRewardX3Button->onClick.runtimeListenerCount(), 1);
    EXPECT_EQ(ui->levelLosePanel.levelLoseRestartButton->onClick.runtimeListenerCount(), 1);
    EXPECT_EQ(ui->levelLosePanel.levelLoseRespawnButton->onClick.runtimeListenerCount(), 0);
    EXPECT_FALSE(ui->levelRewardPanel.levelRewardButton->node().activeSelf()) << "the plain reward button starts hidden";
    EXPECT_TRUE(ui->enabled());
}

TEST_F(UIManagerTest, SceneBoundListenersStayAndRunBeforeTheManagers) {
    Start([](engine::Json& j) {
        auto& scripts = (*FindEntry(j, ElementPath("TapToStartPanel", "TapToPlayButton")))["scripts"];
        // The script is picked by its position in the node's list, so this edit depends on the
        // order of scripts in the scene entry. The assignment replaces the whole `fields` object,
        // not just `onClick`.
        scripts[2]["fields"] = {{"onClick", {{{"node", "MainCanvas"}, {"script", "UIManager"}, {"op", "ShowTutorial"}}}}};
    });
    UIManager::isDebug = true;
    Click(*ui->tapToStartPanel.tapToPlayButton);
    // One line from each side shows that the listener added in code stands beside the call bound
    // in the scene and does not replace it.
    EXPECT_EQ(log.Count("UIManager: Show Tutorial Panel"), 1);
    EXPECT_EQ(Handled("OnClick_TapToStart"), 1);
}

TEST_F(UIManagerTest, PlainRewardButtonAppearsThreeSecondsAfterThePanelOpens) {
    Start();
    auto& reward = ui->levelRewardPanel;
    // Opened through GameManager's event and not through the panel call, so the delay tested here
    // is the one the game itself passes.
    GameManager::Instance()->OnEvent_ShowLevelRewardPanel();
    EXPECT_EQ(ScaleX(reward.current->GetChild(0)), 1.0f);
    EXPECT_EQ(reward.levelRewardTitleText->text, "LEVEL 1");
    EXPECT_EQ(reward.levelRewardMoneyText->text, GenericUI::FormatMoney(MainData::Instance()->GetLevelRewardValue()));
    EXPECT_TRUE(reward.levelRewardX3Button->node().activeInHierarchy()) << "the tripled offer shows at once";
    EXPECT_FALSE(reward.levelRewardButton->node().activeSelf());

    // The two waits bracket the three seconds: the button is still hidden at 2.9 and showing at
    // 2.9 + 0.2 = 3.1.
    Seconds(2.9);
    EXPECT_FALSE(reward.levelRewardButton->node().activeSelf());
    Seconds(0.2);
    EXPECT_TRUE(reward.levelRewardButton->node().activeSelf());

    // Both amounts are read before the click, because taking the reward changes the money and may
    // move the level that the reward is worked out for.
    const double money = MainData::Instance()->money;
    const double levelReward = MainData::Instance()->GetLevelRewardValue();
    Click(*reward.levelRewardButton);
    // The plain and the tripled button both log this same line, so it cannot tell them apart; the
    // money check that follows does, by expecting a single reward.
    EXPECT_EQ(Handled("OnClick_LevelTakeRewardX2"), 1);
    EXPECT_DOUBLE_EQ(MainData::Instance()->money, money + levelReward) << "the plain reward is paid";
    EXPECT_EQ(MainData::Instance()->currentLevel, 1);
    EXPECT_EQ(ScaleX(reward.current->GetChild(0)), 0.0f) << "the reward panel hid";
    EXPECT_TRUE(ui->tapToStartPanel.currentAnimator->GetBool("IsShow"));
}

TEST_F(UIManagerTest, HiddenInactiveOrNonInteractableButtonsDoNothing) {
    Start();
    auto& tap = ui->tapToStartPanel;
    // The point is taken while the panel is at full size, so that the later tap lands where the
    // button used to be seen.
    const engine::Vec2 tapAt = Center(*tap.tapToPlayButton);
    Click(*tap.tapToPlayButton);
    ASSERT_EQ(Handled("OnClick_TapToStart"), 1);
    Frames(5);
    Tap(tapAt);  // the panel is hidden (scaled to zero by its "Idle" state)
    EXPECT_EQ(Handled("OnClick_TapToStart"), 1);

    auto& reward = ui->levelRewardPanel;
    ui->ShowLevelRewardPanel(3);
    Tap(Center(*reward.levelRewardButton));  // still inactive
    EXPECT_EQ(Handled("OnClick_LevelTakeRewardX2"), 0);

    // The same click is made twice, with the flag off and then on. The second one getting through
    // shows that the first was refused by the flag and did not simply miss the button.
    reward.levelRewardX3Button->SetInteractable(false);
    Click(*reward.levelRewardX3Button);
    EXPECT_EQ(Handled("OnClick_LevelTakeRewardX2"), 0);
    reward.levelRewardX3Button->SetInteractable(true);
    Click(*reward.levelRewardX3Button);
    EXPECT_EQ(Handled("OnClick_LevelTakeRewardX2"), 1);
}

TEST_F(UIManagerTest, TheGameStartsWithAPanelMissingAListedNode) {
    Start([](engine::Json& j) {
        // The ASSERTs make sure the entries were there to remove; otherwise the test could pass on
        // an unchanged scene. On failure they leave only this lambda, and Start carries on.
        ASSERT_TRUE(RemoveEntry(j, ElementPath("CutMinigamePanel", "HoldText")));
        ASSERT_TRUE(RemoveEntry(j, ElementPath("LevelRewardPanel", "LevelRewardButton")));
    });
    // A missing node is logged at Info level under the field's name, not the node's, and start-up
    // goes on with that field empty.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Cant init holdText"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Cant init levelRewardButton"));
    // The other buttons were still wired.
    EXPECT_EQ(ui->levelRewardPanel.levelRewardX3Button->onClick.runtimeListenerCount(), 1);
    Click(*ui->tapToStartPanel.tapToPlayButton);
    EXPECT_EQ(Handled("OnClick_TapToStart"), 1);
    EXPECT_EQ(MainData::Instance()->gameState, MainData::GameState::PlayingAnimation);
}

TEST_F(UIManagerTest, TripledRewardWithoutAnAdvertBeforeTheDelayStillShowsThePlainButtonLater) {
    Start();
    auto& reward = ui->levelRewardPanel;
    ui->ShowLevelRewardPanel(3);
    Seconds(1);
    Click(*reward.levelRewardX3Button);
    EXPECT_NE(ScaleX(reward.current->GetChild(0)), 0.0f) << "no advert to show: the panel stays";
    // With the second before the click this makes 1 + 2.5 = 3.5 seconds since opening, past the
    // delay of 3, so the click on the offer has not cancelled the waiting action.
    Seconds(2.5);
    EXPECT_TRUE(reward.levelRewardButton->node().activeSelf()) << "the panel's root stayed active";
    // The plain button is active from the first opening, so this checks that opening again hides
    // it before the new wait.
    ui->ShowLevelRewardPanel(3);
    EXPECT_FALSE(reward.levelRewardButton->node().activeSelf());
}

TEST_F(UIManagerTest, ReopeningWithinTheDelayRestartsIt) {
    Start();
    auto& reward = ui->levelRewardPanel;
    ui->ShowLevelRewardPanel(3);
    Seconds(2);
    ui->ShowLevelRewardPanel(3);
    // Now 2 + 1.5 = 3.5 seconds have passed since the first opening but only 1.5 since the second.
    // The next wait brings the second to 1.5 + 1.6 = 3.1, just past its own delay.
    Seconds(1.5);
    EXPECT_FALSE(reward.levelRewardButton->node().activeSelf()) << "the first opening's action must not show it early";
    Seconds(1.6);
    EXPECT_TRUE(reward.levelRewardButton->node().activeSelf());
}

TEST_F(UIManagerTest, RewardPanelOnAnInactiveRootLeavesThePlainButtonHidden) {
    Start();
    auto& reward = ui->levelRewardPanel;
    ui->ShowLevelRewardPanel(0.5f);
    // The root goes inactive while the half-second action is still waiting, and the full second
    // after it covers the time when the action would have run.
    reward.current->SetActive(false);
    Seconds(1);
    // activeSelf reads the node's own flag, so false means the button was not switched on, and not
    // merely that its parent is inactive.
    EXPECT_FALSE(reward.levelRewardButton->node().activeSelf());
}

TEST_F(UIManagerTest, UpgradesHideAnimatedOnGameOverAndInstantlyOnReward) {
    Start();
    auto& up = ui->upgradesPanel;
    ui->ShowUpgradePanel();
    Frames(30);
    ASSERT_EQ(up.currentAnimator->GetCurrentStateName(), "Show");
    ui->ShowGameOverPanel();
    EXPECT_EQ(ScaleX(ui->levelLosePanel.current->GetChild(0)), 1.0f);
    EXPECT_FALSE(up.currentAnimator->GetBool("IsShow"));
    // The call clears the flag at once, but the state is read only after a frame in which the
    // animator can take its transition.
    Frames(1);
    EXPECT_EQ(up.currentAnimator->GetCurrentStateName(), "Hide") << "with its closing animation";

    ui->ShowUpgradePanel();
    Frames(30);
    // No frame runs between this call and the next check, so the instant hide has to put the
    // animator in "Idle" directly and cannot leave it to a transition.
    ui->ShowLevelRewardPanel(3);
    EXPECT_EQ(up.currentAnimator->GetCurrentStateName(), "Idle") << "at once";

    ui->HideGameOverPanel();
    EXPECT_EQ(ScaleX(ui->levelLosePanel.current->GetChild(0)), 0.0f);
}

TEST_F(UIManagerTest, RestartButtonRebuildsTheLevel) {
    Start();
    ui->ShowGameOverPanel();
    Click(*ui->levelLosePanel.levelLoseRestartButton);
    EXPECT_EQ(Handled("OnClick_Restart"), 1);
    EXPECT_EQ(ScaleX(ui->levelLosePanel.current->GetChild(0)), 0.0f);
    EXPECT_TRUE(ui->tapToStartPanel.currentAnimator->GetBool("IsShow"));
}

TEST_F(UIManagerTest, StatusBarSwitchesInstantlyAndItsAreasFollowTheFlags) {
    Start();
    auto& status = ui->playerStatusPanel;
    // The arguments are whether the bar shows, then the settings area, then the money area.
    ui->SetPlayerStatsPanel(true, false, true);
    Frames(30);
    EXPECT_FALSE(status.settingsArea->activeSelf());
    EXPECT_TRUE(status.moneyArea->activeSelf());
    // The settings area was off until now, so finding it on afterwards shows that the area flags
    // are applied even by a call that hides the bar.
    ui->SetPlayerStatsPanel(false, true, true);
    EXPECT_EQ(status.currentAnimator->GetCurrentStateName(), "Idle");
    EXPECT_FALSE(status.currentAnimator->GetBool("IsShow"));
    EXPECT_TRUE(status.settingsArea->activeSelf()) << "both areas are still activated";
    EXPECT_TRUE(status.moneyArea->activeSelf());
}

TEST_F(UIManagerTest, MiniGamePanelsGoThroughTheirControllers) {
    Start();
    using Op = void (UIManager::*)();
    const std::pair<Op, Op> ops[] = {
        {&UIManager::ShowCutMinigamePanel, &UIManager::HideCutMinigamePanel},
        {&UIManager::ShowFingersMinigamePanel, &UIManager::HideFingersMinigamePanel},
        {&UIManager::ShowPushMinigamePanel, &UIManager::HidePushMinigamePanel},
        {&UIManager::ShowMarriageChooserMinigamePanel, &UIManager::HideMarriageChooserMinigamePanel},
        {&UIManager::ShowPregnancyChooserMinigamePanel, &UIManager::HidePregnancyChooserMinigamePanel},
    };
    // Must keep the same order and length as `ops`: the loop pairs the two by index and takes its
    // bound from `ops`, so a panel added only there would read past the end of this array.
    engine::Animator* animators[] = {ui->cutMinigamePanel.currentAnimator.get(), ui->fingersMinigamePanel.currentAnimator.get(),
                                     ui->pushMinigamePanel.currentAnimator.get(), ui->marriageChooserMinigamePanel.currentAnimator.get(),
                                     ui->pregnancyChooserMinigamePanel.currentAnimator.get()};
    // GCC 12 with sanitizers wrongly reports the member pointers read from the table as uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    for (size_t i = 0; i < std::size(ops); ++i) {
        SCOPED_TRACE(animators[i]->node().name());
        // The flag is read straight after each call with no frame in between, since the calls set
        // it themselves and only the animation needs time.
        std::invoke(ops[i].first, ui);
        EXPECT_TRUE(animators[i]->GetBool("IsShow"));
        std::invoke(ops[i].second, ui);
        EXPECT_FALSE(animators[i]->GetBool("IsShow"));
    }
#pragma GCC diagnostic pop
}

TEST_F(UIManagerTest, DebugLinesOnlyWhileTheSwitchIsOn) {
    Start();
    struct Case {
        std::function<void(UIManager&)> call;
        const char* line;
    };
    // The lines are given without the "UIManager: " prefix, which the loop adds. Bool arguments
    // appear as True and False, so (false, true, false) is expected as "False,True,False".
    const Case cases[] = {
        {[](UIManager& u) { u.ShowTutorial(); }, "Show Tutorial Panel"},
        {[](UIManager& u) { u.HideTutorial(); }, "Hide Tutorial Panel"},
        {[](UIManager& u) { u.UpdateCurrentLevel(4); }, "UpdateCurrentLevel"},
        {[](UIManager& u) { u.ActivateVibrationSprite(true); }, "ActivateVibrationSprite True"},
        {[](UIManager& u) { u.ShowOfflineBonusPanel(); }, "ShowOfflineBonusPanel"},
        {[](UIManager& u) { u.HideOfflineBonusPanel(); }, "HideOfflineBonusPanel"},
        {[](UIManager& u) { u.SetPlayerStatsPanel(false, true, false); }, "SetPlayerStatsPanel False,True,False"},
        {[](UIManager& u) { u.ShowTapToStartPanel(); }, "ShowTapToStartPanel"},
        {[](UIManager& u) { u.HideTapToStartPanel(false); }, "HideTapToStartPanel"},
        {[](UIManager& u) { u.ShowUpgradePanel(); }, "ShowUpgradePanel"},
        {[](UIManager& u) { u.HideUpgradePanel(true); }, "HideUpgradePanel"},
        {[](UIManager& u) { u.ShowGameOverPanel(); }, "ShowGameOverPanel"},
        {[](UIManager& u) { u.HideGameOverPanel(); }, "HideGameOverPanel"},
        {[](UIManager& u) { u.ShowLevelRewardPanel(3); }, "ShowLevelRewardPanel"},
        {[](UIManager& u) { u.HideLevelRewardPanel(true); }, "HideLevelRewardPanel"},
        {[](UIManager& u) { u.ShowCutMinigamePanel(); }, "ShowCutMinigamePanel"},
        {[](UIManager& u) { u.HideMarriageChooserMinigamePanel(); }, "HideMarriageChooserMinigamePanel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case runs twice, first with the switch off. It has to be turned off again here
        // because the previous case left it on, and the log is cleared so that the count of one
        // covers this case alone.
        UIManager::isDebug = false;
        log.Clear();
        c.call(*ui);
        EXPECT_FALSE(log.Contains("UIManager:"));
        UIManager::isDebug = true;
        c.call(*ui);
        EXPECT_EQ(log.Count(std::string("UIManager: ") + c.line), 1);
    }
}

TEST_F(UIManagerTest, FlipToggleSetsAToggleAndIgnoresOtherNodes) {
    Start();
    engine::Node* canvas = ui->canvas.get();
    engine::Node* n = AddWidgetNode(canvas, "Sound", {0, 0});
    n->AddScript<engine::Image>();
    auto* toggle = n->AddScript<engine::Toggle>();
    ui->FlipToggle(n, false);
    EXPECT_FALSE(toggle->isOn);
    // This call and the next have no expectation after them: a node without a toggle and a null
    // node only have to return without failing.
    ui->FlipToggle(&ui->tapToStartPanel.tapToPlayButton->node(), false);  // no toggle: nothing
    ui->FlipToggle(nullptr, true);
}

TEST_F(UIManagerTest, ASecondManagerDestroysItsNodeSilently) {
    Start();
    // Cleared so that the last check sees only what the second manager causes.
    log.Clear();
    auto extra = std::make_unique<engine::Node>("SecondUI");
    extra->AddScript<UIManager>();
    engine::Node* n = eng->AddToScene(std::move(extra));
    EXPECT_TRUE(n->pendingDestroy());
    // The node may be gone after this frame, so `n` is not read again; what remains to check is
    // that the instance is still the first manager.
    Frames(1);
    EXPECT_EQ(UIManager::Instance(), ui);
    EXPECT_FALSE(log.Contains("Destroying"));
}

}  // namespace
