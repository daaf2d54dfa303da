/*
 * A mini-game that tests drive by hand: starting it logs its node name, and Answer or Finish
 * completes it. The log is shared by all instances and emptied on reset.
 */
#include "FlowTestScripts.h"

#include "engine/content/ScriptType.h"
#include "engine/core/ResetRegistry.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"

ENGINE_REGISTER_SCRIPT_BASE(FlowTestMinigame, MinigameBase)

ENGINE_ON_RESET({ FlowTestMinigame::Started().clear(); });

std::vector<std::string>& FlowTestMinigame::Started() {
    static std::vector<std::string> s;
    return s;
}

void FlowTestMinigame::Describe(engine::TypeBuilder<FlowTestMinigame>& t) {
    t.Field("isChooser", &FlowTestMinigame::isChooser);
    t.Op("Answer", &FlowTestMinigame::Answer);
    t.Op("Finish", &FlowTestMinigame::Finish);
}

void FlowTestMinigame::StartMiniGame() {
    ++starts;
    Started().push_back(node().name());
    MinigameBase::StartMiniGame();
}

void FlowTestMinigame::Answer(bool right) {
    // The ending is set before completing, so it is already known when the completion is handled.
    if (isChooser)
        if (Level* level = LevelManager::Instance()->currentLevel.get()) level->SetIsHappyEnd(right);
    CompleteMiniGame();
}
