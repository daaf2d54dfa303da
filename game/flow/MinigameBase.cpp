/*
 * Switches one mini-game of a level on and off. StartMiniGame enables the script and its node and
 * sends the camera to the viewpoint; CompleteMiniGame undoes the first two and passes control to
 * the current level.
 */
#include "game/flow/MinigameBase.h"

#include <stdexcept>

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/fx/CameraMover.h"

ENGINE_REGISTER_SCRIPT(MinigameBase)

void MinigameBase::Describe(engine::TypeBuilder<MinigameBase>& t) {
    t.Field("camTransform", &MinigameBase::camTransform);
    t.Field("isSlowCameraMoving", &MinigameBase::isSlowCameraMoving);
    t.Op("StartMiniGame", &MinigameBase::StartMiniGame);
    t.Op("CompleteMiniGame", &MinigameBase::CompleteMiniGame);
}

void MinigameBase::OnCreate() {
    animator = GetScript<engine::Animator>();
    // Stops creation early, so code that runs after a successful OnCreate can use animator without
    // checking for a missing one.
    if (!animator) throw std::runtime_error("Mini-game " + node().name() + " has no Animator on its node");
}

void MinigameBase::StartMiniGame() {
    SetEnabled(true);
    node().SetActive(true);
    if (CameraMover* mover = CameraMover::Instance())
        mover->SetAndMoveToTarget(camTransform.get(), false, isSlowCameraMoving ? 2.5f : 250.0f);
}

void MinigameBase::CompleteMiniGame() {
    if (enabled()) SetEnabled(false);
    // Must come before the hand-over, because the next mini-game starts inside that call and this
    // one should no longer be active by then.
    node().SetActive(false);
    LevelManager* manager = LevelManager::Instance();
    Level* level = manager ? manager->currentLevel.get() : nullptr;
    if (!level) {
        engine::Log::Warning("CompleteMiniGame: no current level to hand over to");
        return;
    }
    level->StartNextMiniGame();
}
