#include "engine/render/MeshRenderer.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(MeshRenderer, Renderer)

}  // namespace engine
