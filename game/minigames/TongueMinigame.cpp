#include "game/minigames/TongueMinigame.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "game/rewards/PlayEffects.h"

ENGINE_REGISTER_SCRIPT_BASE(TongueMinigame, MinigameBase)

void TongueMinigame::StartMiniGame() {
    MinigameBase::StartMiniGame();
    // After the base: the node is shown there, and with it the controller is found.
    if (engine::Animator* a = animator.get()) a->speed *= PlayEffects::ClipSpeed();
}

void TongueMinigame::CompleteMiniGame() {
    engine::Log::Info("TongueMinigame Completed");
    MinigameBase::CompleteMiniGame();
}
