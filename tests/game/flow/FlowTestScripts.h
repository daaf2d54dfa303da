#pragma once
// A test-only mini-game that completes on command (a chooser when isChooser is set).
#include <string>
#include <vector>

#include "game/flow/MinigameBase.h"

class FlowTestMinigame : public MinigameBase {
    ENGINE_SCRIPT(FlowTestMinigame)
public:
    bool isChooser = false;  // Answer sets the level's ending
    int starts = 0;

    void StartMiniGame() override;
    // Completes; a chooser first records whether the answer was right.
    void Answer(bool right);
    void Finish() { CompleteMiniGame(); }

    // Names of the mini-games started so far, in order (cleared with each engine).
    static std::vector<std::string>& Started();

    static void Describe(engine::TypeBuilder<FlowTestMinigame>& t);
};
