/*
 * Waits for one press, then plays the hand's push and completes after a fixed delay. The
 * completion is carried by a scheduled action, not by OnUpdate, which has stopped by then.
 */
#include "game/minigames/PushMinigame.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/core/Log.h"
#include "game/core/CoroutineActions.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/minigames/HandAnimatorController.h"
#include "game/ui/UIManager.h"

ENGINE_REGISTER_SCRIPT_BASE(PushMinigame, MinigameBase)

void PushMinigame::StartMiniGame() {
    if (UIManager* ui = UIManager::Instance()) ui->ShowPushMinigamePanel();
    MinigameBase::StartMiniGame();
}

void PushMinigame::CompleteMiniGame() {
    engine::Log::Info("PushMinigame Completed");
    MinigameBase::CompleteMiniGame();
}

void PushMinigame::OnUpdate() {
    if (!engine::Input::GetMouseButtonDown(0)) return;
    if (UIManager* ui = UIManager::Instance()) ui->HidePushMinigamePanel();
    LevelManager* levels = LevelManager::Instance();
    Level* level = levels ? levels->currentLevel.get() : nullptr;
    // A missing hand is only logged; the completion is still scheduled, so the sequence does not
    // stall here.
    if (HandAnimatorController* hand = level ? level->HandAnimator() : nullptr) hand->PlayPushAnimation();
    else engine::Log::Error("PushMinigame: the current level has no handAnimatorController");
    // Keeps a second press from scheduling another completion.
    SetEnabled(false);
    // The scheduler outlives this level; a level destroyed within the delay (a restart) must
    // not hand over to the next level's sequence.
    engine::Ref<PushMinigame> self(this);
    CoroutineActions::ExecuteAction(kCompleteDelay, [self] {
        if (PushMinigame* push = self.get()) push->CompleteMiniGame();
    });
}
