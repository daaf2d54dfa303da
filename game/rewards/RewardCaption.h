#pragma once
// How a reward's amount reads on a slot, a win panel or a gift row: "30 sec", "x2 spins".
// Designer data; a text is the prefix, the amount, a space and the unit (unitOne for an amount
// of exactly 1, when set), so a caption without unit is the bare amount.
#include <string>

#include "engine/content/FieldTraits.h"

struct RewardCaption {
    std::string prefix;   // before the amount: "x"
    std::string unit;     // after it: "sec", "spins"
    std::string unitOne;  // for an amount of 1 ("spin"); empty: unit

    // The amount with its prefix, no unit: "x2" (a win panel shows the unit apart).
    std::string Value(const std::string& amount) const { return prefix + amount; }
    const std::string& UnitFor(const std::string& amount) const { return amount == "1" && !unitOne.empty() ? unitOne : unit; }
    std::string Text(const std::string& amount) const {
        const std::string& u = UnitFor(amount);
        return u.empty() ? Value(amount) : Value(amount) + " " + u;
    }

    static void DescribeStruct(engine::StructBuilder<RewardCaption>& s) {
        s.Field("prefix", &RewardCaption::prefix);
        s.Field("unit", &RewardCaption::unit);
        s.Field("unitOne", &RewardCaption::unitOne);
    }
};
