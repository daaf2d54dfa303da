#pragma once
// Builds a node template from a glTF 2.0 file (.gltf with its buffers, or .glb): the default
// scene's nodes with their poses, meshes with their base-colour materials, skins (joints and
// inverse bind matrices) as skinned mesh renderers, and animations as clips held by a clip
// player (Animation) on the root. glTF is right-handed; the engine is left-handed, so every
// position, rotation and matrix is mirrored in z on the way in.
//
// A file that is malformed, truncated, or whose indices, joints or weights are out of range is
// refused with a ContentFieldError naming the JSON path and the reason; nothing is half-built.
// Buffers are read only from the file's own folder (or data: URIs).
#include <memory>
#include <string>
#include <vector>

#include "engine/import/GltfModel.h"

namespace engine {

class GltfImporter {
public:
    // `path` inside the content root.
    static std::unique_ptr<GltfModel> Import(const std::string& path);
    // The bytes of the file named `path`; its buffers are looked up next to it under the content root.
    static std::unique_ptr<GltfModel> ImportBytes(const std::string& path, const std::vector<unsigned char>& bytes);
};

}  // namespace engine
