/*
 * Registers the label type and binds its content field names to members; nothing here lays out or
 * draws text.
 */
#include "engine/ui/Text.h"

#include "engine/content/ScriptType.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(Text, Graphic)

void Text::Describe(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text);
    t.Field("fontSize", &Text::fontSize);
    // 0 to 8 spans UpperLeft to LowerRight.
    t.Field("alignment", &Text::alignment).Range(0, 8);
    t.Field("wrap", &Text::wrap);
    t.Field("richText", &Text::richText);
    t.Field("lineSpacing", &Text::lineSpacing);
    t.Field("font", &Text::font);
}

}  // namespace engine
