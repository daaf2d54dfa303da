/*
 * Passes the node's raw image and padding to CanvasExtension; the registered operation lets
 * bindings run the same fit again later.
 */
#include "game/ui/RawImageToParentSize.h"

#include "engine/content/ScriptType.h"
#include "engine/ui/RawImage.h"
#include "game/ui/CanvasExtension.h"

ENGINE_REGISTER_SCRIPT(RawImageToParentSize)

void RawImageToParentSize::Describe(engine::TypeBuilder<RawImageToParentSize>& t) {
    t.Field("padding", &RawImageToParentSize::padding);
    t.Op("SizeToParent", &RawImageToParentSize::SizeToParent);
}

void RawImageToParentSize::SizeToParent() {
    // A node without a raw image is left alone.
    if (auto* image = GetScript<engine::RawImage>()) CanvasExtension::SizeToParent(*image, padding);
}
