/*
 * Shows one of two question panels and turns the first answer into the level's ending.
 * StartMiniGame binds the buttons, then shows the panel; a press goes to Answer, which stores the
 * ending on the current level and calls CompleteMiniGame to hide the panel and let the base
 * finish. chooserType picks the panel at each of these steps, so it must not change while the
 * question is open.
 */
#include "game/minigames/ChooserMiniGame.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Ref.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/ui/UIManager.h"

ENGINE_REGISTER_SCRIPT_BASE(ChooserMiniGame, MinigameBase)

void ChooserMiniGame::Describe(engine::TypeBuilder<ChooserMiniGame>& t) { t.Field("chooserType", &ChooserMiniGame::chooserType); }

// An unbound button is a fault of the layout: the dead Ref throws and the engine logs it.
engine::Button* ChooserMiniGame::correctButton() const {
    UIManager* ui = UIManager::Instance();
    if (!ui) throw engine::MissingReference("ChooserMiniGame: no UIManager in the scene");
    return chooserType == ChooserType::MARRIAGE ? &*ui->marriageChooserMinigamePanel.correctButton
                                                : &*ui->pregnancyChooserMinigamePanel.correctButton;
}

engine::Button* ChooserMiniGame::uncorrectButton() const {
    UIManager* ui = UIManager::Instance();
    if (!ui) throw engine::MissingReference("ChooserMiniGame: no UIManager in the scene");
    return chooserType == ChooserType::MARRIAGE ? &*ui->marriageChooserMinigamePanel.uncorrectButton
                                                : &*ui->pregnancyChooserMinigamePanel.uncorrectButton;
}

void ChooserMiniGame::StartMiniGame() {
    // Comes first because it throws when the UI or a button is missing: then no panel is shown and
    // the base is not started.
    InitButtons();
    if (UIManager* ui = UIManager::Instance()) {
        if (chooserType == ChooserType::MARRIAGE) ui->ShowMarriageChooserMinigamePanel();
        else if (chooserType == ChooserType::PREGNANCY) ui->ShowPregnancyChooserMinigamePanel();
    }
    MinigameBase::StartMiniGame();
}

void ChooserMiniGame::InitButtons() {
    engine::Ref<ChooserMiniGame> self(this);
    engine::Button* right = correctButton();
    engine::Button* wrong = uncorrectButton();
    // The buttons belong to the shared UIManager and outlast one question. Listeners left on them
    // from an earlier one would run on the same press as the new ones.
    right->onClick.RemoveAllListeners();
    right->onClick.AddListener([self] {
        if (ChooserMiniGame* c = self.get()) c->Answer(true);
    });
    wrong->onClick.RemoveAllListeners();
    wrong->onClick.AddListener([self] {
        if (ChooserMiniGame* c = self.get()) c->Answer(false);
    });
}

void ChooserMiniGame::Answer(bool isHappyEnd) {
    // Only the first press counts: a second click while the panel hides must not complete the
    // mini-game again (that would start the next one, or the ending, twice).
    if (!enabled() || !node().activeInHierarchy()) return;
    LevelManager* levels = LevelManager::Instance();
    // The ending is stored before completing, because completion may start the ending that depends
    // on it.
    if (Level* level = levels ? levels->currentLevel.get() : nullptr) level->SetIsHappyEnd(isHappyEnd);
    CompleteMiniGame();
}

void ChooserMiniGame::CompleteMiniGame() {
    if (UIManager* ui = UIManager::Instance()) {
        if (chooserType == ChooserType::MARRIAGE) ui->HideMarriageChooserMinigamePanel();
        else if (chooserType == ChooserType::PREGNANCY) ui->HidePregnancyChooserMinigamePanel();
    }
    MinigameBase::CompleteMiniGame();
}
