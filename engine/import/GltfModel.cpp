#include "engine/import/GltfModel.h"

namespace engine {

GltfModel::~GltfModel() {
    // The nodes refer to the parts: they go first.
    SetRoot(nullptr);
}

Asset* GltfModel::SubAsset(const std::string& name) {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<std::string> GltfModel::PartNames() const {
    std::vector<std::string> out;
    for (auto& [name, part] : byName_) out.push_back(name);
    return out;
}

}  // namespace engine
