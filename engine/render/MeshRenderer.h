#pragma once
// Draws its node's MeshFilter mesh with its materials.
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
    ENGINE_SCRIPT(MeshRenderer)
};

}  // namespace engine
