/*
 * Changes the stencil comparison on a copy, so the material chosen by the base class stays as it
 * was.
 */
#include "game/ui/InvserseRawImageMask.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT_BASE(InvserseRawImageMask, engine::RawImage)

engine::Asset* InvserseRawImageMask::GetMaterialForRendering() {
    auto* base = dynamic_cast<engine::Material*>(RawImage::GetMaterialForRendering());
    copy_ = base ? std::make_unique<engine::Material>(*base) : std::make_unique<engine::Material>("UI");
    copy_->SetInt("_StencilComp", kNotEqual);
    // The caller must not keep this pointer: the next call frees it.
    return copy_.get();
}
