/*
 * Moves one state value through a mini-game's life: Launch also claims the shared Current and Exit
 * clears it, while the calls between them only write the state.
 */
#include "game/flow/Minigame.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"

ENGINE_REGISTER_SCRIPT(Minigame)

engine::Ref<Minigame> Minigame::Current;

ENGINE_ON_RESET({ Minigame::Current.Reset(); });

void Minigame::Describe(engine::TypeBuilder<Minigame>& t) {
    // The range spans the enum from NotLaunched to Lose, so a new state has to widen it.
    t.Field("gameState", &Minigame::gameState).Range(0, 5);
    t.Op("Launch", &Minigame::Launch);
    t.Op("Run", &Minigame::Run);
    t.Op("Restart", &Minigame::Restart);
    t.Op("OnEvent_Win", &Minigame::OnEvent_Win);
    t.Op("OnEvent_Lose", &Minigame::OnEvent_Lose);
    t.Op("OnEvent_RewardTake", &Minigame::OnEvent_RewardTake);
    t.Op("Exit", &Minigame::Exit);
}

void Minigame::Launch() {
    // The error does not stop the launch: the new mini-game replaces the old one as Current, and
    // the old one's state stays unchanged.
    if (Current) engine::Log::Error("You are launching minigame while another game is launched");
    Current = this;
    gameState = GameState::Ready;
}

void Minigame::Run() { gameState = GameState::Runned; }
void Minigame::Restart() { gameState = GameState::Ready; }
void Minigame::OnEvent_Win() { gameState = GameState::Win; }
void Minigame::OnEvent_Lose() { gameState = GameState::Lose; }

void Minigame::Exit() {
    if (!Current) engine::Log::Error("You are exiting minigame while no game is launched");
    Current.Reset();
    gameState = GameState::NotLaunched;
}
