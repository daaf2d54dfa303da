/*
 * Registers the sprite mask script and describes its one content field, the sprite.
 */
#include "engine/render/SpriteMask.h"

#include "engine/content/ScriptType.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(SpriteMask)

void SpriteMask::Describe(TypeBuilder<SpriteMask>& t) { t.Field("sprite", &SpriteMask::sprite); }

}  // namespace engine
