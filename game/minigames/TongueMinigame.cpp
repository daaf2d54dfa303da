/*
 * Adds a log line to the base completion; all other behaviour comes from MinigameBase.
 */
#include "game/minigames/TongueMinigame.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"

ENGINE_REGISTER_SCRIPT_BASE(TongueMinigame, MinigameBase)

void TongueMinigame::CompleteMiniGame() {
    engine::Log::Info("TongueMinigame Completed");
    MinigameBase::CompleteMiniGame();
}
