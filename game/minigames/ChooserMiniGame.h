#pragma once
// A two-button question (pregnancy or marriage) whose answer decides the level's ending: the
// panel's "CorrectButton" sets the happy ending, "UncorrectButton" the sad one, and either
// completes the mini-game.
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "game/flow/MinigameBase.h"

class ChooserMiniGame : public MinigameBase {
    ENGINE_SCRIPT(ChooserMiniGame)
public:
    enum class ChooserType { PREGNANCY = 0, MARRIAGE = 1 };

    ChooserType chooserType = ChooserType::PREGNANCY;

    void StartMiniGame() override;
    // Called by the answer buttons.
    void CompleteMiniGame() override;

    static void Describe(engine::TypeBuilder<ChooserMiniGame>& t);

private:
    void InitButtons();
    void Answer(bool isHappyEnd);
    engine::Button* correctButton() const;
    engine::Button* uncorrectButton() const;
};
