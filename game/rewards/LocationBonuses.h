#pragma once
// The bonuses of one house. Only the selected house (BonusController::LocationBonusId) is shown;
// the bonuses of every house keep running.
#include <vector>

#include "engine/content/FieldTraits.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "game/rewards/Bonus.h"

struct LocationBonuses {
    engine::Ref<engine::Node> mainGO;  // the house's bonus widgets; active only while selected
    std::vector<Bonus> bonuses;
    int houseId = 0;  // its index in the controller's houses, set at start
    bool isVisible = false;

    bool isSelected() const;
    void SetVisible(bool value);
    void InitHouseId(int id) { houseId = id; }
    void DeletePP() const;
    // One of its bonuses of the type is active (play reads it through PlayEffects).
    bool IsBonusActive(BonusType type) const;

    static void DescribeStruct(engine::StructBuilder<LocationBonuses>& s) {
        s.Field("mainGO", &LocationBonuses::mainGO);
        s.Field("bonuses", &LocationBonuses::bonuses);
    }
};
