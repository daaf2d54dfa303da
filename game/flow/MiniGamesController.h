#pragma once
// The mini-game sequence of one level: starts its mini-games one after the other and, after
// the last one, plays the level's happy or sad ending.
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/routines/Routine.h"

class MinigameBase;

class MiniGamesController : public engine::Script {
    ENGINE_SCRIPT(MiniGamesController)
public:
    engine::Ref<engine::Node> idleCharacter;           // shown until the sequence starts
    std::vector<engine::Ref<MinigameBase>> minigames;  // in play order
    engine::Ref<engine::ParticleSystem> confetti;      // played at the happy ending
    engine::Ref<engine::Node> completePlayerNode;
    engine::Ref<engine::Node> characterNode;
    engine::Ref<engine::Node> cameraLevelCompleteTransform;
    engine::Ref<engine::Node> failPlayerNode;
    engine::Ref<engine::Node> cameraLevelFailTransform;

    engine::Ref<engine::Node> cameraTransform;  // the main camera, taken at creation
    int currentMinigameIndex = 0;
    engine::RoutineHandle cameraMovingCoroutine;  // the happy ending's camera drift

    // minigames[currentMinigameIndex], or null outside the list.
    MinigameBase* currentMinigame() const;

    // Throws without a main camera (a fault of the scene); then the sequence never starts.
    void OnCreate() override;
    void OnDestroy() override;

    void StartFirstMiniGame();
    void StartNextMiniGame();

    static void Describe(engine::TypeBuilder<MiniGamesController>& t);

private:
    void LevelComplete();
    void HappyEnd();
    void SadEnd();
    static engine::Routine CameraDrift(MiniGamesController* self);
};
