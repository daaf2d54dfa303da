/*
 * Builds a mask shape at run time from another image's pixels. InverseSprite checks that the
 * source can be read, paints the enlarged texture, wraps it in a sprite for this node's image and
 * makes sure a Mask is there to use it. A failed check logs an error and returns before the node
 * is changed.
 */
#include "game/ui/InverseMask.h"

#include <memory>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Mask.h"

ENGINE_REGISTER_SCRIPT(InverseMask)

void InverseMask::Describe(engine::TypeBuilder<InverseMask>& t) {
    t.Field("targetImage", &InverseMask::targetImage);
    t.Field("_selfImage", &InverseMask::_selfImage);
}

void InverseMask::InverseSprite() {
    engine::Sprite* sprite = targetImage ? targetImage->spriteAs<engine::Sprite>() : nullptr;
    engine::Texture* source = sprite ? sprite->texture.get() : nullptr;
    if (!source) {
        engine::Log::Error("InverseMask on " + node().Path() + ": targetImage has no sprite with a texture");
        return;
    }
    if (!source->readable()) {
        engine::Log::Error("InverseMask on " + node().Path() + ": the texture of targetImage is not readable");
        return;
    }
    const int w = source->width(), h = source->height();
    auto texture = std::make_unique<engine::Texture>(2 * w, 2 * h, source->format(), true);
    texture->SetName(source->name() + " (inverse mask)");
    const engine::Color white{1, 1, 1, 1}, clear{0, 0, 0, 0};
    texture->Fill(white);
    // Half the source size as offset centres the shape: a 100x60 source gives a 200x120 texture
    // with the shape at x 50 to 149 and y 30 to 89. An alpha above 0 counts as shape, so soft
    // edges turn fully clear.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) texture->SetPixel(x + w / 2, y + h / 2, source->GetPixel(x, y).a > 0 ? clear : white);
    texture->Apply();
    _newTexture = engine::Ref<engine::Texture>(engine::AssetDatabase::Current().Adopt(std::move(texture)));

    // A node without an image gets a new one, which replaces a _selfImage set in the scene.
    if (!GetScript<engine::Image>()) _selfImage = engine::Ref<engine::Image>(node().AddScript<engine::Image>());
    if (!_selfImage) _selfImage = engine::Ref<engine::Image>(GetScript<engine::Image>());
    engine::Sprite* made =
        engine::Sprite::Create(_newTexture.get(), {0, 0, static_cast<float>(2 * w), static_cast<float>(2 * h)}, {0.5f, 0.5f});
    _selfImage->sprite = engine::Ref<engine::Asset>(made);

    engine::Mask* mask = GetScript<engine::Mask>();
    if (!mask) mask = node().AddScript<engine::Mask>();
    mask->showMaskGraphic = false;
}
