/*
 * Runs a two-button question on one of the UIManager's panels, which choosers of the same type
 * share. Starting binds both answer buttons to this chooser, swaps in its own question if it has
 * one, shows the panel and then runs the base start. A press goes through Answer, which records
 * the ending on the current level and completes the mini-game. Completing undoes the text swap and
 * hides the panel before the base moves on.
 */
#include "game/minigames/ChooserMiniGame.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Ref.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/ui/UIManager.h"

ENGINE_REGISTER_SCRIPT_BASE(ChooserMiniGame, MinigameBase)

void ChooserMiniGame::Describe(engine::TypeBuilder<ChooserMiniGame>& t) {
    t.Field("chooserType", &ChooserMiniGame::chooserType).Range(0, 1).Field("question", &ChooserMiniGame::question);
}

// Climbs from the correct button's parent and stops at the first ancestor where kQuestionPath
// resolves. Any type but MARRIAGE takes the pregnancy panel.
engine::Text* ChooserMiniGame::QuestionText(ChooserType type) {
    UIManager* ui = UIManager::Instance();
    if (!ui) return nullptr;
    engine::Button* button = type == ChooserType::MARRIAGE ? ui->marriageChooserMinigamePanel.correctButton.get()
                                                           : ui->pregnancyChooserMinigamePanel.correctButton.get();
    // The question sits beside the answer buttons in the panel's Content.
    for (engine::Node* n = button ? button->node().parent() : nullptr; n; n = n->parent())
        if (engine::Node* q = n->Find(kQuestionPath)) return q->GetScript<engine::Text>();
    return nullptr;
}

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
    // First, because it throws when the UIManager or a button is missing, and the panel's text is
    // then still untouched.
    InitButtons();
    if (!question.empty())
        if (engine::Text* text = QuestionText(chooserType)) {
            panelQuestion_ = text->text;
            showsQuestion_ = true;
            text->text = question;
        }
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
    // The buttons belong to the panel, so an earlier chooser's listeners may still be on them;
    // left there, one press would reach both choosers.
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
    // Set before completing, because the base hands over to what follows inside that call.
    if (Level* level = levels ? levels->currentLevel.get() : nullptr) level->SetIsHappyEnd(isHappyEnd);
    CompleteMiniGame();
}

void ChooserMiniGame::CompleteMiniGame() {
    // The text is restored and the panel hidden before the base call: the next mini-game starts
    // inside it, and a chooser of the same type would otherwise save this question as the panel's
    // own and have its panel hidden.
    if (showsQuestion_) {
        showsQuestion_ = false;
        if (engine::Text* text = QuestionText(chooserType)) text->text = panelQuestion_;
    }
    if (UIManager* ui = UIManager::Instance()) {
        if (chooserType == ChooserType::MARRIAGE) ui->HideMarriageChooserMinigamePanel();
        else if (chooserType == ChooserType::PREGNANCY) ui->HidePregnancyChooserMinigamePanel();
    }
    MinigameBase::CompleteMiniGame();
}
