/*
 * Registers MeshRenderer as a script type based on Renderer.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/content/ScriptType.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(MeshRenderer, Renderer)

}  // namespace engine
