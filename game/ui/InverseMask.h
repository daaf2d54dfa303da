#pragma once
// Masks this node's children with the inverse of a shape: builds, once when created, a texture
// twice the size of the target image's sprite texture, white everywhere except a transparent
// copy of the shape in its middle, and puts it on this node's image as the clip of a Mask that
// does not draw itself. The children then show everywhere in that area but inside the shape.
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

class InverseMask : public engine::Script {
    ENGINE_SCRIPT(InverseMask)
public:
    engine::Ref<engine::Image> targetImage;  // its sprite's texture gives the shape (must be readable)
    engine::Ref<engine::Texture> _newTexture;
    engine::Ref<engine::Image> _selfImage;
    engine::Ref<engine::Sprite> _inverseSprite;  // declared for the scene; nothing uses it

    void InverseSprite();

    void OnCreate() override { InverseSprite(); }

    static void Describe(engine::TypeBuilder<InverseMask>& t);
};
