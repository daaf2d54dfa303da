// The web build's report of the game to the page: after each frame window.tapstory holds the
// balance, the level and the game's state, so that the page and its tests can follow the run.
#include "engine/app/App.h"
#include "engine/app/WebPage.h"
#include "game/data/MainData.h"

namespace {

const char* StateName(MainData::GameState s) {
    switch (s) {
        case MainData::GameState::TapToStartWindow:
            return "start";
        case MainData::GameState::PlayingAnimation:
            return "intro";
        case MainData::GameState::PlayingGame:
            return "level";
        case MainData::GameState::LevelComplete:
            return "reward";
        case MainData::GameState::LevelFail:
            return "lost";
        case MainData::GameState::RewardRecieved:
            return "rewarded";
        case MainData::GameState::HoldInput:
            return "hold";
    }
    return "unknown";
}

[[maybe_unused]] const bool installed = [] {
    engine::AppHooks::Get().afterFrame.push_back([](engine::Engine&, const engine::CommandLine&) {
        MainData* data = MainData::Instance();
        if (!data) return;
        engine::WebPage::SetNumber("balance", data->money);
        engine::WebPage::SetNumber("level", data->currentLevel + 1);
        engine::WebPage::SetText("game", StateName(data->gameState));
    });
    return true;
}();

}  // namespace
