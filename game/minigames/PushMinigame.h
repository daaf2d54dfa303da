#pragma once
// Tap once: the level's hand plays its push and the mini-game completes 1.5 s after the tap,
// however long the hand's animation runs.
#include "engine/core/TypeInfo.h"
#include "game/flow/MinigameBase.h"

class PushMinigame : public MinigameBase {
    ENGINE_SCRIPT(PushMinigame)
public:
    static constexpr float kCompleteDelay = 1.5f;  // seconds from the tap to the completion

    void OnUpdate() override;
    void StartMiniGame() override;
    void CompleteMiniGame() override;
};
