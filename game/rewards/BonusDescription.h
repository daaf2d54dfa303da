#pragma once
// A reward of the roulette's slots and of the gift chain: a kind and an amount. Boost and auto
// tap give seconds of bonus time to every bonus of that kind in the shown house; free spins add
// to the roulette's count (truncated toward zero); Vip and Money give nothing.
#include "engine/content/FieldTraits.h"
#include "game/rewards/BonusType.h"

struct BonusDescription {
    BonusType type = BonusType::Boost;
    float effect = 0;  // seconds for Boost and AutoClick, spins for FreeSpin

    void Apply() const;
    // The money a Money reward pays; none is paid.
    double GetMoneyRewardValue() const { return 0; }
    // The effect as the whole number the texts and free spins use.
    int EffectInt() const;

    static void DescribeStruct(engine::StructBuilder<BonusDescription>& s) {
        s.Field("type", &BonusDescription::type);
        s.Field("effect", &BonusDescription::effect);
    }
};
