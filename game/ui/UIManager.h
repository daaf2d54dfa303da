#pragma once
// The screens of the game flow: tap-to-start, mini-game hints, choosers, upgrades, level
// reward, lose panel and the player status bar, shown and hidden through the panel bindings.
//
// Start-up: Initialize (run once, from Init) first has the registry collect the scene and runs
// LinkAll, so the bindings are filled before the buttons are wired, whichever script the
// engine creates first. It then adds run-time listeners to the tap-to-start, reward and
// restart buttons (listeners bound in the scene stay and run first).
//
// Singleton: a second UIManager destroys its node without a log line.
#include "engine/core/TypeInfo.h"
#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "game/core/DLog.h"
#include "game/ui/GeneratedUI.h"

class UIManager : public GeneratedUI {
    ENGINE_SCRIPT(UIManager)
    DLOG_SWITCH(UIManager)
public:
    static inline engine::Ref<UIManager> _instance;

    // The manager, looked up (and initialised) when none is stored; null when the scene has none.
    static UIManager* Instance();
    static void Init();
    void Initialize();

    void ShowTapToStartPanel();
    void HideTapToStartPanel(bool isInstant);
    void ShowCutMinigamePanel();
    void HideCutMinigamePanel();
    void ShowFingersMinigamePanel();
    void HideFingersMinigamePanel();
    void ShowPushMinigamePanel();
    void HidePushMinigamePanel();
    void ShowPregnancyChooserMinigamePanel();
    void HidePregnancyChooserMinigamePanel();
    void ShowMarriageChooserMinigamePanel();
    void HideMarriageChooserMinigamePanel();
    void ShowUpgradePanel();
    void HideUpgradePanel(bool isInstant);
    void ShowGameOverPanel();
    void HideGameOverPanel();
    // Opens the reward panel; its plain reward button shows showNoThanksDelay seconds later.
    void ShowLevelRewardPanel(float showNoThanksDelay);
    void HideLevelRewardPanel(bool isInstant);
    void SetPlayerStatsPanel(bool isEnabled, bool isShowSettings, bool isShowMoney);
    // Sets the toggle on the node, when it has one.
    void FlipToggle(engine::Node* node, bool value);
    // No visible effect: these write their debug line only.
    void ShowTutorial();
    void HideTutorial();
    void UpdateCurrentLevel(int level);
    void ActivateVibrationSprite(bool value);
    void ShowOfflineBonusPanel();
    void HideOfflineBonusPanel();

    void OnCreate() override;

    static void Describe(engine::TypeBuilder<UIManager>& t);

    static inline bool isInitialized = false;

private:
    engine::RoutineHandle showRewardButtonAction_;
};
