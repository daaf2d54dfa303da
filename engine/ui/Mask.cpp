/*
 * Switching the mask on or off marks the canvas structure above it dirty, because hit tests follow
 * a mask list that the canvas keeps.
 */
#include "engine/ui/Mask.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(Mask)

void Mask::Describe(TypeBuilder<Mask>& t) { t.Field("showMaskGraphic", &Mask::showMaskGraphic); }

Graphic* Mask::graphic() const { return GetScript<Graphic>(); }

void Mask::OnEnable() { Canvas::MarkStructureDirtyAbove(node()); }
void Mask::OnDisable() { Canvas::MarkStructureDirtyAbove(node()); }

}  // namespace engine
