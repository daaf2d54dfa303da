#pragma once
// A generic mini-game base with a launch/run/win/lose state machine. The level's mini-games
// derive from MinigameBase instead; this one is kept for mini-games played outside a level.
#include "engine/core/TypeInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"

class Minigame : public engine::Script {
    ENGINE_SCRIPT(Minigame)
public:
    enum class GameState { NotLaunched = 0, Ready = 1, Runned = 2, Paused = 3, Win = 4, Lose = 5 };

    GameState gameState = GameState::NotLaunched;

    // The launched mini-game, or none.
    static engine::Ref<Minigame> Current;

    virtual void Launch();
    virtual void Run();
    virtual void Restart();
    virtual void OnEvent_Win();
    virtual void OnEvent_Lose();
    virtual void OnEvent_RewardTake(bool isX2) = 0;
    virtual void Exit();

    static void Describe(engine::TypeBuilder<Minigame>& t);

protected:
    Minigame() = default;
};
