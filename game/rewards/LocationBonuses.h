#pragma once
// The bonuses of one house (placeholder until the bonus feature is built).
#include <vector>

#include "engine/content/FieldTraits.h"
#include "game/rewards/Bonus.h"

struct LocationBonuses {
    std::vector<Bonus> bonuses;

    static void DescribeStruct(engine::StructBuilder<LocationBonuses>& s) { s.Field("bonuses", &LocationBonuses::bonuses); }
};
