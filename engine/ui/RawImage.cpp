/*
 * Binds the two content fields by name; uvRect loads and saves as four numbers through
 * FieldTraits<Rect>.
 */
#include "engine/ui/RawImage.h"

#include "engine/content/ScriptType.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(RawImage, Graphic)

void RawImage::Describe(TypeBuilder<RawImage>& t) {
    t.Field("texture", &RawImage::texture);
    t.Field("uvRect", &RawImage::uvRect);
}

}  // namespace engine
