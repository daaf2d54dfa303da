#pragma once
// The market demo's panel: sets up a playable shop without the level flow (the market node
// stands in for the level, its location is shown, the game state is "playing") and offers the
// trade that the panel's buttons run on the selected merchant, with a status line. A merchant
// that walked in gives the input back (game state "playing") once it stands at the counter.
#include <string>

#include "engine/core/TypeInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/ui/Text.h"

class Level;

class MarketDemo : public engine::Script {
    ENGINE_SCRIPT(MarketDemo)
public:
    engine::Ref<Level> level;          // made the current level when none is
    engine::Ref<engine::Text> status;  // "Merchant 2 of 3"
    bool spawnOnStart = true;

    void OnStart() override;
    void OnUpdate() override;

    // The selected merchant and the player trade: both play their trade and exchange clips.
    void Trade();

    static void Describe(engine::TypeBuilder<MarketDemo>& t);

private:
    std::string shown_;
};
