#pragma once
// A JSON Schema (draft 7) of the content format, made from the registered script types' field
// descriptions and operations, so that an editor validates and completes content files.
#include <nlohmann/json.hpp>

#include "engine/core/TypeInfo.h"

namespace engine {

class ContentSchema {
public:
    static Json Generate();
};

}  // namespace engine
