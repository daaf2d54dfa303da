#pragma once
// One slot of the roulette wheel: four pictures and four amount texts, in the order money,
// auto tap, boost, free spin; SetType shows the one of its description's kind. Choose fills the
// win panel with this slot's reward. With `captions` set, the amounts carry their units.
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Text.h"
#include "game/rewards/BonusDescription.h"
#include "game/rewards/RewardCaption.h"

class RouletteFreeSlot : public engine::Script {
    ENGINE_SCRIPT(RouletteFreeSlot)
public:
    std::vector<engine::Ref<engine::Node>> bonusGOs;         // money, auto tap, boost, free spin
    std::vector<engine::Ref<engine::Text>> descriptionText;  // same order
    BonusDescription bonusDescription;
    // Same order; none for a kind: the bare amount on the slot, "sec" or nothing as the win
    // panel's unit.
    std::vector<RewardCaption> captions;

    void SetType(const BonusDescription& d);
    void Choose();

    // Index of a kind in the two lists; -1 for Vip (no picture).
    static int IndexOf(BonusType type);
    static std::string MoneyText(const BonusDescription& d);
    // The amount as the slot shows it, before its caption.
    static std::string AmountText(const BonusDescription& d);

    static void Describe(engine::TypeBuilder<RouletteFreeSlot>& t);
};
