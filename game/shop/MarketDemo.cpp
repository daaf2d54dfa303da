/*
 * Makes the shop playable on its own and shows which merchant is selected. OnStart prepares the
 * level, the location and the game state and then spawns merchants; OnUpdate watches the shared
 * game state and refreshes the status text, and Trade starts the clips on both sides of the
 * counter. The other systems are singletons looked up at each use and skipped when absent, so the
 * panel also runs in a scene that lacks some of them.
 */
#include "game/shop/MarketDemo.h"

#include "engine/content/ScriptType.h"
#include "game/data/MainData.h"
#include "game/flow/Level.h"
#include "game/flow/LevelLocationManager.h"
#include "game/motion/IndependedMoveSystem.h"
#include "game/shop/Mercant.h"
#include "game/shop/MercantMover.h"
#include "game/shop/MercantSpawner.h"
#include "game/shop/Player.h"

ENGINE_REGISTER_SCRIPT(MarketDemo)

void MarketDemo::Describe(engine::TypeBuilder<MarketDemo>& t) {
    t.Field("level", &MarketDemo::level);
    t.Field("status", &MarketDemo::status);
    t.Field("spawnOnStart", &MarketDemo::spawnOnStart);
    t.Op("Trade", &MarketDemo::Trade);
}

void MarketDemo::OnStart() {
    // A level that is already current is kept.
    if (!Level::Instance && level) Level::Instance = level;
    if (LevelLocationManager* locations = LevelLocationManager::Instance()) locations->ShowFirstLocation();
    if (MainData* data = MainData::Instance()) data->gameState = MainData::GameState::PlayingGame;
    if (spawnOnStart)
        if (MercantSpawner* spawner = MercantSpawner::Instance()) spawner->SpawnMercants();
}

void MarketDemo::Trade() {
    MercantMover* mover = MercantMover::Instance();
    MercantSpawner* spawner = MercantSpawner::Instance();
    if (mover && spawner) {
        const int id = mover->SelectedMercantId();
        // The id comes from the mover and the list from the spawner, so it is checked before use:
        // with 3 merchants only 0 to 2 pass.
        if (id >= 0 && id < static_cast<int>(spawner->mercants.size()))
            if (Mercant* m = spawner->mercants[static_cast<size_t>(id)].get()) {
                m->ExecuteTradeAnimation();
                m->PlayExchange();
            }
    }
    // Outside the merchant branch, so the player's clips play even when no merchant could be
    // picked.
    if (Player* p = Player::Instance()) {
        p->PlayTradeAnimation();
        p->PlayExchangeAnimation();
    }
}

void MarketDemo::OnUpdate() {
    // A merchant that walked in hands the input back once it stands at the counter.
    if (MainData* data = MainData::Instance(); data && data->gameState == MainData::GameState::HoldInput)
        if (IndependedMoveSystem* moves = IndependedMoveSystem::Instance(); moves && moves->pathRequests.empty())
            data->gameState = MainData::GameState::PlayingGame;
    // Tested only after the input has been handed back, so a panel without a status text still
    // releases it.
    if (!status) return;
    std::string line = "no merchants";
    if (MercantSpawner* spawner = MercantSpawner::Instance(); spawner && !spawner->mercants.empty()) {
        // Without a mover the first merchant is taken as selected.
        const int id = MercantMover::Instance() ? MercantMover::Instance()->SelectedMercantId() : 0;
        // Ids count from 0 and the text from 1: id 1 in a list of 3 gives "Merchant 2 of 3".
        line = "Merchant " + std::to_string(id + 1) + " of " + std::to_string(spawner->mercants.size());
        if (MainData* data = MainData::Instance(); data && data->gameState == MainData::GameState::HoldInput) line += " (walking in)";
    }
    // The text is assigned only when it changes. shown_ starts empty and the line never is, so the
    // first update always writes it.
    if (line != shown_) {
        shown_ = line;
        status->text = line;
    }
}
