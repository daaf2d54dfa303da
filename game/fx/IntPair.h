#pragma once
// Two ints set in the scene as {"x": min, "y": max} (coin and particle counts).
#include "engine/content/FieldTraits.h"

struct IntPair {
    int x = 0;
    int y = 0;

    static void DescribeStruct(engine::StructBuilder<IntPair>& s) {
        s.Field("x", &IntPair::x);
        s.Field("y", &IntPair::y);
    }
};
