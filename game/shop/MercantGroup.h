#pragma once
// The merchant nodes that may appear at one level location.
#include <vector>

#include "engine/content/FieldTraits.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

struct MercantGroup {
    std::vector<engine::Ref<engine::Node>> mercants;
    static void DescribeStruct(engine::StructBuilder<MercantGroup>& s) { s.Field("mercants", &MercantGroup::mercants); }
};
