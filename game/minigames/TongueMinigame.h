#pragma once
// A mini-game without input: its node's animation plays at its viewpoint and calls
// CompleteMiniGame at the end; the Speed upgrade plays it faster.
#include "engine/core/TypeInfo.h"
#include "game/flow/MinigameBase.h"

class TongueMinigame : public MinigameBase {
    ENGINE_SCRIPT(TongueMinigame)
public:
    void StartMiniGame() override;
    void CompleteMiniGame() override;
};
