#pragma once
// A mini-game without input: its node's animation plays at its viewpoint and calls
// CompleteMiniGame at the end.
#include "engine/core/TypeInfo.h"
#include "game/flow/MinigameBase.h"

class TongueMinigame : public MinigameBase {
    ENGINE_SCRIPT(TongueMinigame)
public:
    void CompleteMiniGame() override;
};
