#pragma once
// One timed bonus (placeholder: the stored-key prefix only, until the bonus feature is built).
#include <string>

#include "engine/content/FieldTraits.h"

struct Bonus {
    std::string saveString;  // prefix of the bonus's two stored keys; unique per bonus

    static void DescribeStruct(engine::StructBuilder<Bonus>& s) { s.Field("saveString", &Bonus::saveString); }
};
