#pragma once
// Fits the raw image on this node inside its parent once, when created (CanvasExtension::SizeToParent).
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"

class RawImageToParentSize : public engine::Script {
    ENGINE_SCRIPT(RawImageToParentSize)
public:
    float padding = 0;  // fraction of the parent's size left free (0.1 uses 90 %)

    void SizeToParent();
    void OnCreate() override { SizeToParent(); }

    static void Describe(engine::TypeBuilder<RawImageToParentSize>& t);
};
