#pragma once
// Timed bonuses. Placeholder: only the reset of the stored bonus states, which the wipe of the
// player's data needs; the offers, timers and activation come with the bonus feature.
#include <vector>

#include "engine/content/ScriptType.h"
#include "engine/core/Script.h"
#include "game/rewards/LocationBonuses.h"

class BonusController : public engine::Script {
    ENGINE_SCRIPT(BonusController)
public:
    enum class BonusType { Boost = 0, AutoClick = 1, Vip = 2, Money = 3, FreeSpin = 4 };

    std::vector<LocationBonuses> houses;

    // Deletes both stored keys of every bonus of every house; cached values stay.
    void DeletePP();

    static void Describe(engine::TypeBuilder<BonusController>& t) { t.Field("houses", &BonusController::houses); }
};
