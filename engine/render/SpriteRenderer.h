#pragma once
// Draws a sprite as a quad on its node's XY plane: sprite pixels / pixelsPerUnit world units,
// placed by the sprite's pivot, tinted by colour, blended like a transparent mesh.
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer : public Renderer {
    ENGINE_SCRIPT(SpriteRenderer)
public:
    Ref<Sprite> sprite;
    Color color{1, 1, 1, 1};
    bool flipX = false, flipY = false;

    static void Describe(TypeBuilder<SpriteRenderer>& t);
};

}  // namespace engine
