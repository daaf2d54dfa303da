#include "game/minigames/PushMinigame.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/core/Log.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/minigames/HandAnimatorController.h"
#include "game/rewards/PlayEffects.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIRaycaster.h"

ENGINE_REGISTER_SCRIPT_BASE(PushMinigame, MinigameBase)

void PushMinigame::StartMiniGame() {
    if (UIManager* ui = UIManager::Instance()) ui->ShowPushMinigamePanel();
    hintShown_ = true;
    startedAt_ = engine::Time::time();
    MinigameBase::StartMiniGame();
}

void PushMinigame::CompleteMiniGame() {
    engine::Log::Info("PushMinigame Completed");
    MinigameBase::CompleteMiniGame();
}

void PushMinigame::HideHint() {
    if (!hintShown_) return;
    hintShown_ = false;
    if (UIManager* ui = UIManager::Instance()) ui->HidePushMinigamePanel();
}

// A level rebuilt mid-push must not leave the hint up.
void PushMinigame::OnDestroy() { HideHint(); }

void PushMinigame::OnUpdate() {
    const bool autoTap = PlayEffects::AutoTaps() && engine::Time::time() - startedAt_ >= PlayEffects::AutoTapDelay();
    if (!autoTap && !UIRaycaster::IsGameViewPressDown()) return;
    LevelManager* levels = LevelManager::Instance();
    Level* level = levels ? levels->currentLevel.get() : nullptr;
    HandAnimatorController* hand = level ? level->HandAnimator() : nullptr;
    if (hand) hand->PlayPushAnimation();
    else engine::Log::Error("PushMinigame: the current level has no handAnimatorController");
    SetEnabled(false);
    // Owned by this script, so a level destroyed within the push (a restart) takes it along and
    // never hands over to the next level's sequence.
    engine::StartRoutine(*this, Pushing(this, hand ? hand->animator.get() : nullptr));
}

engine::Routine PushMinigame::Pushing(PushMinigame* self, engine::Animator* handAnimator) {
    engine::Ref<engine::Animator> hand(handAnimator);
    const float handSpeed = hand ? hand->speed : 1;
    const float tappedAt = engine::Time::time();
    const double due = engine::Time::timeAsDouble() + kCompleteDelay;
    // Push time gained over the clock by a rate above 1. At rate 1 it stays 0 and the push ends
    // in the frame a timed wait of kCompleteDelay would.
    double gained = 0;
    for (;;) {
        const float rate = PlayEffects::PushRate(tappedAt);
        if (hand) hand->speed = handSpeed * rate;
        if (due - gained <= engine::Time::timeAsDouble() + 1e-7) break;
        co_await engine::NextFrame{};
        gained += static_cast<double>(engine::Time::deltaTime()) * static_cast<double>(rate - 1);
    }
    if (hand) hand->speed = handSpeed;
    // The hint stays up through the push, since further taps speed it; the tap boost's cue
    // shows beside it rather than in its place.
    self->HideHint();
    self->CompleteMiniGame();
}
