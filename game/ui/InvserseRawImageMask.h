#pragma once
// A raw image drawn only outside the mask that encloses it: its rendering material is a fresh
// copy of the one it would use, with "_StencilComp" 6 (not equal), so it shows where the
// stencil does not hold the enclosing mask's value.
#include <memory>

#include "engine/core/TypeInfo.h"
#include "engine/render/Material.h"
#include "engine/ui/RawImage.h"

class InvserseRawImageMask : public engine::RawImage {
    ENGINE_SCRIPT(InvserseRawImageMask)
public:
    static constexpr int kNotEqual = 6;

    engine::Asset* GetMaterialForRendering() override;

    static void Describe(engine::TypeBuilder<InvserseRawImageMask>&) {}

private:
    // Each request makes a new copy; the widget keeps only the latest one alive.
    std::unique_ptr<engine::Material> copy_;
};
