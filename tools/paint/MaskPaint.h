#pragma once
// Copies a render texture into a UI image's sprite every frame, so that what a camera films
// (a painted canvas) can mask other content. Each frame's copy replaces and releases the last.
#include "engine/content/ScriptType.h"
#include "engine/core/Script.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

class MaskPaint : public engine::Script {
    ENGINE_SCRIPT(MaskPaint)
public:
    engine::Ref<engine::Image> maskImage;
    engine::Ref<engine::RenderTexture> renderTexture;

    void OnUpdate() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<MaskPaint>& t) {
        t.Field("maskImage", &MaskPaint::maskImage).Field("renderTexture", &MaskPaint::renderTexture);
    }

private:
    engine::Ref<engine::Texture> texture_;
    engine::Ref<engine::Sprite> sprite_;
};
