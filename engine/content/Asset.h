#pragma once
// A content asset: material, texture, controller, clip, template... Loaded once per path
// and owned by the asset database for the life of the engine.
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Asset : public Object {
public:
    // Path relative to the content root ("materials/sky.json"); empty for assets made at run time.
    std::string assetPath;
    virtual const char* AssetKind() const = 0;
    // A file that holds several assets (an imported model's meshes, materials and clips) hands
    // them out by name; their paths are "file#name". Null for a name it does not hold.
    virtual Asset* SubAsset(const std::string& /*name*/) { return nullptr; }
};

}  // namespace engine
