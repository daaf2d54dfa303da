#pragma once
// Fits the image on this node inside its parent once, when created (CanvasExtension::SizeToParent).
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"

class ImageToParentSize : public engine::Script {
    ENGINE_SCRIPT(ImageToParentSize)
public:
    float padding = 0;  // fraction of the parent's size left free (0.1 uses 90 %)

    void SizeToParent();
    void OnCreate() override { SizeToParent(); }

    static void Describe(engine::TypeBuilder<ImageToParentSize>& t);
};
