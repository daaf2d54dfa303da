/*
 * Passes the node's image and padding to CanvasExtension, and exposes the fit as an operation so
 * that bindings can repeat it.
 */
#include "game/ui/ImageToParentSize.h"

#include "engine/content/ScriptType.h"
#include "engine/ui/Image.h"
#include "game/ui/CanvasExtension.h"

ENGINE_REGISTER_SCRIPT(ImageToParentSize)

void ImageToParentSize::Describe(engine::TypeBuilder<ImageToParentSize>& t) {
    t.Field("padding", &ImageToParentSize::padding);
    t.Op("SizeToParent", &ImageToParentSize::SizeToParent);
}

void ImageToParentSize::SizeToParent() {
    // Without an image, nothing happens.
    if (auto* image = GetScript<engine::Image>()) CanvasExtension::SizeToParent(*image, padding);
}
