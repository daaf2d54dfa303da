#include "game/minigames/TongueMinigame.h"

#include "engine/platform/Log.h"

ENGINE_REGISTER_SCRIPT_BASE(TongueMinigame, MinigameBase)

void TongueMinigame::CompleteMiniGame() {
    engine::Log::Info("TongueMinigame Completed");
    MinigameBase::CompleteMiniGame();
}
