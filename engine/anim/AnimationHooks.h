#pragma once
// Ways for clips to reach parts of the engine that animation does not own. The render layer
// fills setMaterialFloat when it loads, and the model importer setBlendShapeWeight; until
// then those curves write nothing.
#include <string>

namespace engine {

class Node;

struct AnimationHooks {
    // Writes a float property of the material of the node's renderer ("_OverrideWhite").
    using SetMaterialFloatFn = void (*)(Node& node, const std::string& property, float value);
    static SetMaterialFloatFn setMaterialFloat;
    // Writes the weight of morph target `index` of the node's skinned mesh renderer.
    using SetBlendShapeWeightFn = void (*)(Node& node, int index, float weight);
    static SetBlendShapeWeightFn setBlendShapeWeight;
};

}  // namespace engine
