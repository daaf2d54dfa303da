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
    // Told only on a change: the bot's fast runs go through thousands of frames a second.
    engine::AppHooks::Get().afterFrame.push_back([](engine::Engine&, const engine::CommandLine&) {
        static double money = -1;
        static int level = -1;
        static const char* state = nullptr;
        MainData* data = MainData::Instance();
        if (!data) return;
        if (data->money != money) engine::WebPage::SetNumber("balance", money = data->money);
        if (data->currentLevel + 1 != level) engine::WebPage::SetNumber("level", level = data->currentLevel + 1);
        if (const char* s = StateName(data->gameState); s != state) engine::WebPage::SetText("game", state = s);
    });
    return true;
}();

}  // namespace
