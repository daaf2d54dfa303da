/*
 * Describes the sprite renderer's fields by name for the type system; the range 0 to 2 on
 * maskInteraction spans the SpriteMaskInteraction values.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/content/ScriptType.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(SpriteRenderer, Renderer)

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& t) {
    t.Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("maskInteraction", &SpriteRenderer::maskInteraction).Range(0, 2);
}

}  // namespace engine
