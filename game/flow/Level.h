#pragma once
// The root script of a level template: its start viewpoint, its mini-game sequence and the
// hands of its figure. Only one level exists at a time (Instance).
#include "engine/core/TypeInfo.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"

class MiniGamesController;
class HandAnimatorController;

class Level : public engine::Script {
    ENGINE_SCRIPT(Level)
public:
    // The level that exists now; set by LevelManager, cleared when that level destroys itself.
    static engine::Ref<Level> Instance;

    engine::Ref<engine::Node> startCameraTransform;        // the level's start viewpoint
    engine::Ref<MiniGamesController> miniGamesController;  // the level's mini-game sequence
    engine::Ref<HandAnimatorController> handAnimatorController;

    HandAnimatorController* HandAnimator() const;
    // Which ending the level takes; set by the chooser mini-game.
    bool IsHappyEnd() const { return isHappyEnd_; }
    void SetIsHappyEnd(bool value) { isHappyEnd_ = value; }

    void OnCreate() override;
    void OnStart() override;

    // Reports the start (1-based level number), brings the hand in and starts the first mini-game.
    void StartLevel();
    void StartNextMiniGame();
    // Clears Instance when it names this level, then destroys the level's node (end of frame).
    void DestroySelf();

    static void Describe(engine::TypeBuilder<Level>& t);

private:
    bool isHappyEnd_ = false;
};
