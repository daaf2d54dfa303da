/*
 * Makes a new texture and sprite from the render texture each frame and gives them to the mask.
 */
#include "tools/paint/SpriteMaskPaint.h"

#include "tools/paint/SpritePainter.h"

ENGINE_REGISTER_SCRIPT(SpriteMaskPaint)

void SpriteMaskPaint::OnUpdate() {
    if (!spriteMask || !renderTexture) return;
    engine::Ref<engine::RenderTexture> previous = engine::RenderTexture::active;
    engine::Texture* tex = SpritePainter::ToTexture2D(renderTexture.get());
    // ToTexture2D leaves its source as the active target, so the previous one is put back.
    engine::RenderTexture::active = previous;
    engine::Sprite* sprite = SpritePainter::ToSprite(tex);
    spriteMask->sprite = engine::Ref<engine::Sprite>(sprite);
    // The old pair goes only after the mask has its new sprite.
    SpritePainter::Release(texture_.get(), sprite_.get());
    texture_ = engine::Ref<engine::Texture>(tex);
    sprite_ = engine::Ref<engine::Sprite>(sprite);
}

void SpriteMaskPaint::OnDestroy() { SpritePainter::Release(texture_.get(), sprite_.get()); }
