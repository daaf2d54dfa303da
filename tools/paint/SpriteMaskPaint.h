#pragma once
// Copies a render texture into a sprite mask's sprite every frame, so that what a camera films
// (a painted canvas) can mask other content. Each frame's copy replaces and releases the last.
#include "engine/content/ScriptType.h"
#include "engine/core/Script.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMask.h"

class SpriteMaskPaint : public engine::Script {
    ENGINE_SCRIPT(SpriteMaskPaint)
public:
    engine::Ref<engine::SpriteMask> spriteMask;
    engine::Ref<engine::RenderTexture> renderTexture;

    void OnUpdate() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<SpriteMaskPaint>& t) {
        t.Field("spriteMask", &SpriteMaskPaint::spriteMask).Field("renderTexture", &SpriteMaskPaint::renderTexture);
    }

private:
    engine::Ref<engine::Texture> texture_;
    engine::Ref<engine::Sprite> sprite_;
};
