#pragma once
// A sprite that masks sprite renderers: it is not drawn, but where its texels are not fully
// transparent it marks the stencil of each camera that sees its layer, and sprite renderers
// whose maskInteraction asks for it show only inside (or only outside) the marked area.
// Every mask a camera sees counts for every masked sprite that camera draws.
#include "engine/core/TypeInfo.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteMask : public Script {
    ENGINE_SCRIPT(SpriteMask)
public:
    Ref<Sprite> sprite;

    static void Describe(TypeBuilder<SpriteMask>& t);
};

}  // namespace engine
