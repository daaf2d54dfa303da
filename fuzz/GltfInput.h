#pragma once
// One input of the glTF importer's fuzz target, also replayed by the tests: the bytes are a
// whole .gltf file (or a .glb when they start with its magic), read as if it lay in
// content/models, so a buffer URI of "humanoid.bin" finds the shipped buffer. Importing may
// fail only with a content error; an imported model is copied and every skinned mesh skinned.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/content/ContentFieldError.h"
#include "engine/import/GltfImporter.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace fuzz {

inline void RunGltfInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    try {
        auto model = engine::GltfImporter::ImportBytes(binary ? "models/fuzz.glb" : "models/fuzz.gltf", bytes);
        std::unique_ptr<engine::Node> copy = model->MakeCopy();
        for (auto* smr : copy->GetScriptsInChildren<engine::SkinnedMeshRenderer>(true)) smr->Skin();
    } catch (const engine::ContentFieldError&) {
    } catch (const engine::ContentError&) {
        // The expected answers to a bad file.
    }
}

}  // namespace fuzz
