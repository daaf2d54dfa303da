/*
 * Shows and hides the screens of the game flow and passes button clicks on to GameManager.
 * Instance and OnCreate both lead to Init, which picks the scene's first manager and runs
 * Initialize once for it, so the bindings are filled and the buttons wired before a caller gets
 * the manager. The operations then work on those bindings, some through the panel's
 * SetPanelActive, the mini-game and chooser ones through GenericUI and the panel's animator.
 * Opening the reward or lose panel also closes the upgrade panel. The reward panel alone leaves
 * work pending after the call returns: a delayed action whose handle the manager keeps.
 */
#include "game/ui/UIManager.h"

#include <fmt/format.h>

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/ui/Toggle.h"
#include "game/core/CollectorScript.h"
#include "game/core/CoroutineActions.h"
#include "game/data/MainData.h"
#include "game/flow/GameManager.h"
#include "game/ui/GenericUI.h"

ENGINE_REGISTER_SCRIPT_BASE(UIManager, GeneratedUI)

ENGINE_ON_RESET({
    UIManager::_instance = nullptr;
    UIManager::isInitialized = false;
});

// Each string is the name the method is registered under. It is separate from the C++ identifier,
// so renaming a method does not rename its entry. SetPlayerStatsPanel and FlipToggle have no entry
// and are reached from C++ only by way of the class itself.
void UIManager::Describe(engine::TypeBuilder<UIManager>& t) {
    t.Op("ShowTapToStartPanel", &UIManager::ShowTapToStartPanel);
    t.Op("HideTapToStartPanel", &UIManager::HideTapToStartPanel);
    t.Op("ShowCutMinigamePanel", &UIManager::ShowCutMinigamePanel);
    t.Op("HideCutMinigamePanel", &UIManager::HideCutMinigamePanel);
    t.Op("ShowFingersMinigamePanel", &UIManager::ShowFingersMinigamePanel);
    t.Op("HideFingersMinigamePanel", &UIManager::HideFingersMinigamePanel);
    t.Op("ShowPushMinigamePanel", &UIManager::ShowPushMinigamePanel);
    t.Op("HidePushMinigamePanel", &UIManager::HidePushMinigamePanel);
    t.Op("ShowPregnancyChooserMinigamePanel", &UIManager::ShowPregnancyChooserMinigamePanel);
    t.Op("HidePregnancyChooserMinigamePanel", &UIManager::HidePregnancyChooserMinigamePanel);
    t.Op("ShowMarriageChooserMinigamePanel", &UIManager::ShowMarriageChooserMinigamePanel);
    t.Op("HideMarriageChooserMinigamePanel", &UIManager::HideMarriageChooserMinigamePanel);
    t.Op("ShowUpgradePanel", &UIManager::ShowUpgradePanel);
    t.Op("HideUpgradePanel", &UIManager::HideUpgradePanel);
    t.Op("ShowGameOverPanel", &UIManager::ShowGameOverPanel);
    t.Op("HideGameOverPanel", &UIManager::HideGameOverPanel);
    t.Op("ShowLevelRewardPanel", &UIManager::ShowLevelRewardPanel);
    t.Op("HideLevelRewardPanel", &UIManager::HideLevelRewardPanel);
    t.Op("ShowTutorial", &UIManager::ShowTutorial);
    t.Op("HideTutorial", &UIManager::HideTutorial);
    t.Op("UpdateCurrentLevel", &UIManager::UpdateCurrentLevel);
    t.Op("ActivateVibrationSprite", &UIManager::ActivateVibrationSprite);
    t.Op("ShowOfflineBonusPanel", &UIManager::ShowOfflineBonusPanel);
    t.Op("HideOfflineBonusPanel", &UIManager::HideOfflineBonusPanel);
}

// ---- singleton ----

UIManager* UIManager::Instance() {
    // HasCurrent is tested first because Init reads Engine::Current(); with no engine running the
    // result is simply null. A failed search is not remembered, so a scene without a manager is
    // searched again on the next call.
    if (!_instance && engine::Engine::HasCurrent()) Init();
    return _instance.get();
}

// Can be called repeatedly. Finding the stored manager again keeps isInitialized and changes
// nothing, while finding a different one clears the flag, so the new manager gets its own
// Initialize.
void UIManager::Init() {
    UIManager* found = engine::Engine::Current().FindFirstOfType<UIManager>();
    // The comparison needs the old _instance, so it has to come before the assignment below.
    if (found != _instance.get() || !found) isInitialized = false;
    _instance = found;
    if (!found || isInitialized) return;
    // Set before Initialize runs, so a nested Init during the start-up work stops at the check
    // above. A second Initialize on the same manager would add every listener again, and one click
    // would then reach GameManager twice.
    isInitialized = true;
    found->Initialize();
}

// Handles three cases: nothing stored yet (Init chooses, and may choose another manager than this
// one), this manager already stored by an earlier Instance call, and another one stored. Only when
// a different manager holds the place does control reach the Destroy at the end.
void UIManager::OnCreate() {
    if (!_instance) {
        Init();
        if (!_instance || _instance.get() == this) return;
    } else if (_instance.get() == this) {
        return;
    }
    // The whole node goes, not just this script, so whatever else sits on a duplicate's node goes
    // with it.
    engine::Destroy(&node());
}

void UIManager::Initialize() {
    DLOG("UIManager.DebugEnabled");
    // The bindings must be in place before the buttons are wired: collect, then link.
    CollectorScript::Instance();
    LinkAll();

    // A button the layout lacks was reported by LinkAll; the other buttons are still wired.
    if (auto& b = tapToStartPanel.tapToPlayButton)
        b->onClick.AddListener([] {
            // GameManager is looked up at the time of the click, not captured here, so the
            // listener holds no pointer that could go stale, and a click without a GameManager
            // does nothing.
            if (auto* gm = GameManager::Instance()) gm->OnClick_TapToStart();
        });
    if (auto& b = levelRewardPanel.levelRewardButton) {
        // Starts hidden; the delayed action in ShowLevelRewardPanel is what makes it visible.
        b->node().SetActive(false);
        b->onClick.AddListener([] {
            if (auto* gm = GameManager::Instance()) gm->OnClick_LevelTakeReward(false);
        });
    }
    if (auto& b = levelRewardPanel.levelRewardX3Button)
        b->onClick.AddListener([] {
            // The two reward listeners call the same handler and differ only in this argument:
            // true from the X3 button, false from the plain one.
            if (auto* gm = GameManager::Instance()) gm->OnClick_LevelTakeReward(true);
        });
    if (auto& b = levelLosePanel.levelLoseRestartButton)
        b->onClick.AddListener([] {
            if (auto* gm = GameManager::Instance()) gm->OnClick_Restart();
        });
    SetEnabled(true);
}

// ---- panels ----
// An element the layout lacks was reported once by LinkAll; the operations skip it so that the
// game flow goes on (a scene without panels, or with one missing, still plays).

void UIManager::ShowTapToStartPanel() {
    DLOG("ShowTapToStartPanel");
    tapToStartPanel.SetPanelActive(true, false);
}

void UIManager::HideTapToStartPanel(bool isInstant) {
    DLOG("HideTapToStartPanel");
    tapToStartPanel.SetPanelActive(false, isInstant);
}

// The mini-game and chooser panels have no instant variant: each Show and Hide passes the panel's
// animator to GenericUI, and a missing animator makes the call do nothing beyond its debug line.
void UIManager::ShowCutMinigamePanel() {
    DLOG("ShowCutMinigamePanel");
    if (cutMinigamePanel.currentAnimator) GenericUI::Show(cutMinigamePanel.currentAnimator);
}

void UIManager::HideCutMinigamePanel() {
    DLOG("HideCutMinigamePanel");
    if (cutMinigamePanel.currentAnimator) GenericUI::Hide(cutMinigamePanel.currentAnimator);
}

void UIManager::ShowFingersMinigamePanel() {
    DLOG("ShowFingersMinigamePanel");
    if (fingersMinigamePanel.currentAnimator) GenericUI::Show(fingersMinigamePanel.currentAnimator);
}

void UIManager::HideFingersMinigamePanel() {
    DLOG("HideFingersMinigamePanel");
    if (fingersMinigamePanel.currentAnimator) GenericUI::Hide(fingersMinigamePanel.currentAnimator);
}

void UIManager::ShowPushMinigamePanel() {
    DLOG("ShowPushMinigamePanel");
    if (pushMinigamePanel.currentAnimator) GenericUI::Show(pushMinigamePanel.currentAnimator);
}

void UIManager::HidePushMinigamePanel() {
    DLOG("HidePushMinigamePanel");
    if (pushMinigamePanel.currentAnimator) GenericUI::Hide(pushMinigamePanel.currentAnimator);
}

void UIManager::ShowPregnancyChooserMinigamePanel() {
    DLOG("ShowPregnancyChooserMinigamePanel");
    if (pregnancyChooserMinigamePanel.currentAnimator) GenericUI::Show(pregnancyChooserMinigamePanel.currentAnimator);
}

void UIManager::HidePregnancyChooserMinigamePanel() {
    DLOG("HidePregnancyChooserMinigamePanel");
    if (pregnancyChooserMinigamePanel.currentAnimator) GenericUI::Hide(pregnancyChooserMinigamePanel.currentAnimator);
}

void UIManager::ShowMarriageChooserMinigamePanel() {
    DLOG("ShowMarriageChooserMinigamePanel");
    if (marriageChooserMinigamePanel.currentAnimator) GenericUI::Show(marriageChooserMinigamePanel.currentAnimator);
}

void UIManager::HideMarriageChooserMinigamePanel() {
    DLOG("HideMarriageChooserMinigamePanel");
    if (marriageChooserMinigamePanel.currentAnimator) GenericUI::Hide(marriageChooserMinigamePanel.currentAnimator);
}

void UIManager::ShowUpgradePanel() {
    DLOG("ShowUpgradePanel");
    upgradesPanel.SetPanelActive(true, false);
}

void UIManager::HideUpgradePanel(bool isInstant) {
    DLOG("HideUpgradePanel");
    upgradesPanel.SetPanelActive(false, isInstant);
}

void UIManager::ShowGameOverPanel() {
    DLOG("ShowGameOverPanel");
    levelLosePanel.SetPanelActive(true, false);
    // The upgrade panel is closed with isInstant false here, whereas the reward panel closes it
    // with true.
    HideUpgradePanel(false);
}

void UIManager::HideGameOverPanel() {
    DLOG("HideGameOverPanel");
    levelLosePanel.SetPanelActive(false, false);
}

// Fills the texts, hides the plain reward button and schedules its return. The X3 button is not
// touched, so during the delay it can be the only reward button on offer.
void UIManager::ShowLevelRewardPanel(float showNoThanksDelay) {
    DLOG("ShowLevelRewardPanel");
    levelRewardPanel.SetPanelActive(true, false);
    MainData* data = MainData::Instance();
    auto& p = levelRewardPanel;
    // currentLevel counts from zero and the title from one: a stored 0 reads "LEVEL 1", a stored 4
    // "LEVEL 5". Without MainData both texts keep what they had.
    if (p.levelRewardTitleText && data) p.levelRewardTitleText->text = fmt::format("LEVEL {0}", data->currentLevel + 1);
    if (p.levelRewardMoneyText && data) p.levelRewardMoneyText->text = GenericUI::FormatMoney(data->GetLevelRewardValue());
    // An earlier showing may have left the button active, so it is hidden again at each opening.
    if (p.levelRewardButton) p.levelRewardButton->node().SetActive(false);
    HideUpgradePanel(true);

    // A reopening within the delay restarts it: the earlier action would show the button early.
    CoroutineActions::Stop(showRewardButtonAction_);
    // The action can run after this manager is destroyed, for example on a scene change, so it
    // holds a Ref it can test instead of a bare this.
    engine::Ref<UIManager> self(this);
    showRewardButtonAction_ = CoroutineActions::ExecuteAction(showNoThanksDelay, [self] {
        if (!self) return;
        auto& panel = self->levelRewardPanel;
        // HideLevelRewardPanel does not stop the action, so the action itself checks that the
        // panel is still active in the hierarchy. If it was closed in the meantime, the button
        // stays hidden.
        if (panel.current && panel.current->activeInHierarchy() && panel.levelRewardButton) panel.levelRewardButton->node().SetActive(true);
    });
}

void UIManager::HideLevelRewardPanel(bool isInstant) {
    DLOG("HideLevelRewardPanel");
    levelRewardPanel.SetPanelActive(false, isInstant);
}

// The two areas are set even when isEnabled is false, so their state is ready for the next time
// the panel is shown.
void UIManager::SetPlayerStatsPanel(bool isEnabled, bool isShowSettings, bool isShowMoney) {
    DLOG("SetPlayerStatsPanel {0},{1},{2}", isEnabled, isShowSettings, isShowMoney);
    playerStatusPanel.SetPanelActive(isEnabled, true);
    if (playerStatusPanel.settingsArea) playerStatusPanel.settingsArea->SetActive(isShowSettings);
    if (playerStatusPanel.moneyArea) playerStatusPanel.moneyArea->SetActive(isShowMoney);
}

// Assigns the given value and does not invert the current one, despite the name. A null node or
// one without a Toggle is ignored.
void UIManager::FlipToggle(engine::Node* node, bool value) {
    if (!node) return;
    if (auto* toggle = node->GetScript<engine::Toggle>()) toggle->SetIsOn(value);
}

void UIManager::ShowTutorial() { DLOG("Show Tutorial Panel"); }
void UIManager::HideTutorial() { DLOG("Hide Tutorial Panel"); }
void UIManager::UpdateCurrentLevel(int) { DLOG("UpdateCurrentLevel"); }
void UIManager::ActivateVibrationSprite(bool value) { DLOG("ActivateVibrationSprite {0}", value); }
void UIManager::ShowOfflineBonusPanel() { DLOG("ShowOfflineBonusPanel"); }
void UIManager::HideOfflineBonusPanel() { DLOG("HideOfflineBonusPanel"); }
