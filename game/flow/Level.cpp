/*
 * Carries one level from creation to removal. On creation the hand is hidden and on start the
 * camera is sent to the start viewpoint; the level then waits until GameManager calls StartLevel,
 * which hands over to miniGamesController. DestroySelf releases the shared Instance, which
 * GameManager tests before creating a level.
 */
#include "game/flow/Level.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/data/MainData.h"
#include "game/flow/MiniGamesController.h"
#include "game/fx/CameraMover.h"
#include "game/minigames/HandAnimatorController.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/SocialEvents.h"

ENGINE_REGISTER_SCRIPT(Level)

engine::Ref<Level> Level::Instance;

ENGINE_ON_RESET({ Level::Instance.Reset(); });

void Level::Describe(engine::TypeBuilder<Level>& t) {
    t.Field("startCameraTransform", &Level::startCameraTransform);
    t.Field("miniGamesController", &Level::miniGamesController);
    t.Field("handAnimatorController", &Level::handAnimatorController);
    t.Op("StartLevel", &Level::StartLevel);
    t.Op("StartNextMiniGame", &Level::StartNextMiniGame);
    t.Op("DestroySelf", &Level::DestroySelf);
    t.Op("SetIsHappyEnd", &Level::SetIsHappyEnd);
}

HandAnimatorController* Level::HandAnimator() const { return handAnimatorController.get(); }

// The start view frames the figures; the player's hand sits at its right edge, half in view, so
// it waits off until play begins.
void Level::OnCreate() {
    if (HandAnimatorController* hand = HandAnimator()) hand->node().SetActive(false);
}

void Level::OnStart() {
    if (CameraMover* mover = CameraMover::Instance()) mover->SetAndMoveToTarget(startCameraTransform.get(), false, 2.5f);
}

void Level::StartLevel() {
    MainData* data = MainData::Instance();
    // currentLevel counts from 0: a stored 4 is reported as level 5, and missing MainData as level
    // 1.
    const int levelNumber = (data ? data->currentLevel : 0) + 1;
    AnalyticsEvents::OnLevelStart(levelNumber);
    if (SocialEvents* social = SocialEvents::Instance()) social->OnLevelStart(levelNumber);
    if (HandAnimatorController* hand = HandAnimator()) hand->node().SetActive(true);
    // Checked after the reports and the hand, so those happen even for a level that has no
    // mini-games to start.
    if (!miniGamesController) {
        engine::Log::Error("Level " + node().name() + " has no miniGamesController");
        return;
    }
    miniGamesController->StartFirstMiniGame();
}

void Level::StartNextMiniGame() {
    if (!miniGamesController) {
        engine::Log::Error("Level " + node().name() + " has no miniGamesController");
        return;
    }
    miniGamesController->StartNextMiniGame();
}

void Level::DestroySelf() {
    // If Instance already names a newer level, destroying this one must not clear it.
    if (Instance.get() == this) Instance.Reset();
    engine::Destroy(&node());
}
