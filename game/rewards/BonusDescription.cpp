/*
 * Turns a reward description into its effect on the running game, reaching the bonuses and the
 * roulette through their singletons. If the target does not exist, the reward has no effect.
 */
#include "game/rewards/BonusDescription.h"

#include <algorithm>
#include <cmath>

#include "game/rewards/BonusController.h"
#include "game/rewards/RouletteGame.h"

int BonusDescription::EffectInt() const {
    // A NaN or huge effect from content must not reach the int conversion.
    return std::isfinite(effect) ? static_cast<int>(std::clamp(effect, -1e6f, 1e6f)) : 0;
}

void BonusDescription::Apply() const {
    switch (type) {
        case BonusType::Boost:
        case BonusType::AutoClick: {
            BonusController* bc = BonusController::Instance();
            if (!bc) return;
            const int id = std::clamp(BonusController::LocationBonusId, 0, 1000);
            if (id >= static_cast<int>(bc->houses.size())) return;
            // Every bonus of the kind gets the time, and an effect of 0 makes each use its own
            // defaultActiveTime.
            for (Bonus& bonus : bc->houses[id].bonuses)
                if (bonus.bonusType == type) bonus.Activate(effect);
            return;
        }
        case BonusType::FreeSpin:
            if (RouletteGame* rg = RouletteGame::Instance()) rg->freeSpin.freeSpins += EffectInt();
            return;
        case BonusType::Vip:
        case BonusType::Money:
            return;
    }
}
