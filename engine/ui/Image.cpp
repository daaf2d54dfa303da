/*
 * Binds each content field name to its member; the strings are what content refers to, so a member
 * can be renamed while its string stays the same.
 */
#include "engine/ui/Image.h"

#include "engine/content/ScriptType.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(Image, Graphic)

void Image::Describe(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite);
    t.Field("type", &Image::type);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillAmount", &Image::fillAmount);
    t.Field("fillClockwise", &Image::fillClockwise);
    t.Field("preserveAspect", &Image::preserveAspect);
}

}  // namespace engine
