#pragma once
// Draws a sprite as a quad on its node's XY plane: sprite pixels / pixelsPerUnit world units,
// placed by the sprite's pivot, tinted by colour, blended like a transparent mesh.
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

// How a sprite renderer meets the sprite masks (SpriteMask) of the camera drawing it.
enum class SpriteMaskInteraction { None = 0, VisibleInsideMask = 1, VisibleOutsideMask = 2 };

class SpriteRenderer : public Renderer {
    ENGINE_SCRIPT(SpriteRenderer)
public:
    Ref<Sprite> sprite;
    Color color{1, 1, 1, 1};
    bool flipX = false, flipY = false;
    SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;

    static void Describe(TypeBuilder<SpriteRenderer>& t);
};

}  // namespace engine
