#pragma once
// A two-button question (pregnancy or marriage) whose answer decides the level's ending: the
// panel's "CorrectButton" sets the happy ending, "UncorrectButton" the sad one, and either
// completes the mini-game.
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/flow/MinigameBase.h"

class ChooserMiniGame : public MinigameBase {
    ENGINE_SCRIPT(ChooserMiniGame)
public:
    enum class ChooserType { PREGNANCY = 0, MARRIAGE = 1 };

    ChooserType chooserType = ChooserType::PREGNANCY;
    // The question the panel shows while this chooser runs; empty: the panel's own text.
    std::string question;

    // The panel's question text of a chooser type; null without a UI manager or that text.
    static engine::Text* QuestionText(ChooserType type);
    static constexpr const char* kQuestionPath = "InfoBackground/InfoText";

    void StartMiniGame() override;
    // Called by the answer buttons.
    void CompleteMiniGame() override;

    static void Describe(engine::TypeBuilder<ChooserMiniGame>& t);

private:
    void InitButtons();
    void Answer(bool isHappyEnd);
    engine::Button* correctButton() const;
    engine::Button* uncorrectButton() const;
    std::string panelQuestion_;  // the panel's text while this chooser shows its own
    bool showsQuestion_ = false;
};
