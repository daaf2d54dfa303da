#pragma once
// Tap once: the level's hand plays its push and the mini-game completes 1.5 s after the tap,
// however long the hand's animation runs; the hint stays up until then. A press that begins on a widget is the widget's.
// Upgrades and bonuses (PlayEffects) make the push run faster, hand and completion alike, or
// tap it by themselves.
#include "engine/anim/Animator.h"
#include "engine/core/TypeInfo.h"
#include "engine/routines/Routine.h"
#include "game/flow/MinigameBase.h"

class PushMinigame : public MinigameBase {
    ENGINE_SCRIPT(PushMinigame)
public:
    static constexpr float kCompleteDelay = 1.5f;  // seconds from the tap to the completion, at rate 1

    void OnUpdate() override;
    void StartMiniGame() override;
    void CompleteMiniGame() override;
    void OnDestroy() override;

private:
    void HideHint();
    static engine::Routine Pushing(PushMinigame* self, engine::Animator* handAnimator);
    float startedAt_ = 0;     // game time of StartMiniGame
    bool hintShown_ = false;  // the push hint is up: from the start until the push completes
};
