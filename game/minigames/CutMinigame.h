#pragma once
// Hold a finger on the screen to cut: while the pointer is down the node's controller float
// "Speed" (the cut state's speed parameter) eases to 1, when it is lifted it eases to 0. The cut
// animation writes `t` and calls CompleteMiniGame at its end. A press that begins on a widget
// is the widget's and does not cut. Upgrades and bonuses (PlayEffects) make the clip faster, a
// hold ease to more than 1, or hold by themselves.
#include "engine/anim/Animator.h"
#include "engine/core/TypeInfo.h"
#include "engine/routines/Routine.h"
#include "game/flow/MinigameBase.h"

class CutMinigame : public MinigameBase {
    ENGINE_SCRIPT(CutMinigame)
public:
    float t = 0;  // cut progress written by the cut animation; exactly 1 means through
    static constexpr const char* SPEED_ANIMATOR_FLOAT = "Speed";
    bool isHolding = false;
    engine::RoutineHandle lerpCutSpeedCoroutine;  // the running speed easing, at most one

    void OnUpdate() override;
    void StartMiniGame() override;
    void CompleteMiniGame() override;

    static void Describe(engine::TypeBuilder<CutMinigame>& t);

private:
    void StartHolding();
    void StopHolding();
    static engine::Routine LerpCutSpeed(CutMinigame* self, float finishSpeed);
    engine::Animator* Controller() const;

    bool pressed_ = false;    // the player's press that began on the game view is down
    float holdSpeed_ = 1;     // the "Speed" a hold eases to
};
