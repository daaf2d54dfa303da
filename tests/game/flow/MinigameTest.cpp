/*
 * Checks the state changes of a mini-game and the static Minigame::Current that names the launched
 * one. A small concrete subclass is registered as a script so that operations can be called by
 * name as well as directly. Misuse is logged as an error, but the requested change is still
 * carried out.
 */
#include "game/flow/Minigame.h"
#include "engine/content/ScriptType.h"
#include "support/TestEngine.h"

namespace {

class PlainMinigame : public Minigame {
    ENGINE_SCRIPT(PlainMinigame)
public:
    bool lastRewardX2 = false;
    void OnEvent_RewardTake(bool isX2) override { lastRewardX2 = isX2; }
};

}  // namespace

// Names Minigame as the base, through which FindOp reaches operations that PlainMinigame does not
// declare itself.
ENGINE_REGISTER_SCRIPT_BASE(PlainMinigame, Minigame)

namespace {

using GS = Minigame::GameState;

class MinigameTest : public testing_support::EngineTest {};

TEST_F(MinigameTest, StateFollowsEachOperation) {
    auto* game = AddNode("Game")->AddScript<PlainMinigame>();
    struct Step {
        const char* op;
        GS expected;
    };
    // The order matters: one game walks through the list, so a step starts in the state the
    // previous one left.
    const Step steps[] = {{"Launch", GS::Ready}, {"Run", GS::Runned},        {"OnEvent_Win", GS::Win}, {"Restart", GS::Ready},
                          {"Run", GS::Runned},   {"OnEvent_Lose", GS::Lose}, {"Exit", GS::NotLaunched}};
    EXPECT_EQ(game->gameState, GS::NotLaunched);
    for (const Step& s : steps) {
        game->Type().FindOp(s.op)->call(*game, engine::OpArg{});  // as a scene binding calls it
        EXPECT_EQ(game->gameState, s.expected) << s.op;
    }
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
    EXPECT_FALSE(Minigame::Current);
}

TEST_F(MinigameTest, LaunchingOverAnotherAndExitingTwiceAreReportedButDone) {
    auto* first = AddNode("First")->AddScript<PlainMinigame>();
    auto* second = AddNode("Second")->AddScript<PlainMinigame>();
    first->Launch();
    second->Launch();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "You are launching minigame while another game is launched"));
    // The later launch takes over Current, while the first game keeps its Ready state and is not
    // exited for it.
    EXPECT_EQ(Minigame::Current.get(), second);
    EXPECT_EQ(first->gameState, GS::Ready);

    second->Exit();
    EXPECT_FALSE(Minigame::Current);
    // Current is already empty here, so this logs the error and still resets the game's own state.
    first->Exit();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "You are exiting minigame while no game is launched"));
    EXPECT_EQ(first->gameState, GS::NotLaunched);
}

}  // namespace
