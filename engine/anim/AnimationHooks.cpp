#include "engine/anim/AnimationHooks.h"

namespace engine {

// Filled once by the render layer for the life of the program, so it is not reset per engine.
AnimationHooks::SetMaterialFloatFn AnimationHooks::setMaterialFloat = nullptr;
AnimationHooks::SetBlendShapeWeightFn AnimationHooks::setBlendShapeWeight = nullptr;

}  // namespace engine
