/*
 * Publishes the image's sprite and fill settings as named content fields. The ranges on type and
 * fillMethod span their enums' values, so a new value needs a wider range.
 */
#include "engine/ui/Image.h"

#include "engine/content/ScriptType.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(Image, Graphic)

void Image::Describe(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite);
    t.Field("type", &Image::type).Range(0, 3);
    t.Field("fillMethod", &Image::fillMethod).Range(0, 4);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillAmount", &Image::fillAmount);
    t.Field("fillClockwise", &Image::fillClockwise);
    t.Field("preserveAspect", &Image::preserveAspect);
}

}  // namespace engine
