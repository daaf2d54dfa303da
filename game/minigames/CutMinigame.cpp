#include "game/minigames/CutMinigame.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/core/Log.h"
#include "game/rewards/PlayEffects.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIRaycaster.h"

ENGINE_REGISTER_SCRIPT_BASE(CutMinigame, MinigameBase)

void CutMinigame::Describe(engine::TypeBuilder<CutMinigame>& b) { b.Field("t", &CutMinigame::t); }

// Null when the animator is unset or of another kind, so callers test the result.
engine::Animator* CutMinigame::Controller() const { return dynamic_cast<engine::Animator*>(animator.get()); }

void CutMinigame::StartMiniGame() {
    if (UIManager* ui = UIManager::Instance()) ui->ShowCutMinigamePanel();
    MinigameBase::StartMiniGame();
    // After the base: the node is shown there, and with it the controller is found.
    if (engine::Animator* controller = Controller()) controller->speed *= PlayEffects::ClipSpeed();
}

void CutMinigame::CompleteMiniGame() {
    engine::Log::Info("CutMinigame Completed");
    MinigameBase::CompleteMiniGame();
}

void CutMinigame::OnUpdate() {
    engine::Animator* controller = Controller();
    if (!controller) return;
    if (t == 1) {
        // Through: no more input; a paused cut is set running so its animation reaches the end.
        if (UIManager* ui = UIManager::Instance()) ui->HideCutMinigamePanel();
        if (controller->GetFloat(SPEED_ANIMATOR_FLOAT) == 0) {
            controller->SetFloat(SPEED_ANIMATOR_FLOAT, 1);
            SetEnabled(false);
        }
    } else if (isHolding) {
        // Held by the player's own press (one that began on the game view) or by an auto tap.
        if (engine::Input::GetMouseButtonUp(0)) pressed_ = false;
        else if (UIRaycaster::IsGameViewPressDown()) pressed_ = true;
        if (!pressed_ && !PlayEffects::AutoTaps()) StopHolding();
        else if (const float target = PlayEffects::TapFactor(); target != holdSpeed_) StartHolding();
    } else {
        if (UIRaycaster::IsGameViewPressDown()) pressed_ = true;
        if (pressed_ || PlayEffects::AutoTaps()) StartHolding();
    }
}

void CutMinigame::StartHolding() {
    isHolding = true;
    // A tap that counts for more cuts faster while held.
    holdSpeed_ = PlayEffects::TapFactor();
    engine::StopRoutine(lerpCutSpeedCoroutine);
    lerpCutSpeedCoroutine = engine::StartRoutine(*this, LerpCutSpeed(this, holdSpeed_));
}

void CutMinigame::StopHolding() {
    isHolding = false;
    engine::StopRoutine(lerpCutSpeedCoroutine);
    lerpCutSpeedCoroutine = engine::StartRoutine(*this, LerpCutSpeed(this, 0));
}

engine::Routine CutMinigame::LerpCutSpeed(CutMinigame* self, float finishSpeed) {
    engine::Animator* controller = self->Controller();
    if (!controller) co_return;
    // Starting from the present speed avoids a jump when the pointer is released halfway through
    // an easing.
    const float start = controller->GetFloat(SPEED_ANIMATOR_FLOAT);
    float u = 0;
    // Always 0.4 s, however far the speed has to go.
    while (u < 1) {
        // With a deltaTime of 0.1, u grows by 0.25. The clamp makes an easing to 0 end at exactly
        // 0, which OnUpdate tests for.
        u = engine::math::Clamp01(u + engine::Time::deltaTime() * 2.5f);
        controller->SetFloat(SPEED_ANIMATOR_FLOAT, start + (finishSpeed - start) * u);
        co_await engine::NextFrame{};
    }
}
