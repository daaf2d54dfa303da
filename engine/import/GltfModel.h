#pragma once
// An imported glTF file: a node template (the file's scene) that also owns the meshes,
// materials and clips it was built from. Content reaches those parts as "file.gltf#name":
// "meshes/Body", "materials/Shirt", "clips/Wave".
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/NodeTemplate.h"

namespace engine {

class GltfModel : public NodeTemplate {
public:
    ~GltfModel() override;
    Asset* SubAsset(const std::string& name) override;
    // Takes ownership; the part's path becomes "<this file>#<name>".
    template <typename T>
    T* AddPart(const std::string& name, std::unique_ptr<T> part) {
        T* raw = part.get();
        raw->SetName(name.substr(name.rfind('/') + 1));
        raw->assetPath = assetPath + "#" + name;
        byName_[name] = raw;
        parts_.push_back(std::move(part));
        return raw;
    }
    std::vector<std::string> PartNames() const;

private:
    std::vector<std::unique_ptr<Asset>> parts_;
    std::map<std::string, Asset*> byName_;
};

}  // namespace engine
