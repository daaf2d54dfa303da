#pragma once
// Named layers, shared by rendering (a camera's culling mask) and physics (ray cast masks).
// A node's layer is its `layer` index; a mask has bit i set for layer i.
// Layer 0 is "Default" and layer 1 "TransparentFX"; a project may name more.
#include <initializer_list>
#include <string>

namespace engine {

struct LayerMask {
    static constexpr int kLayerCount = 32;
    static constexpr int kEverything = -1;

    int value = kEverything;

    LayerMask() = default;
    constexpr LayerMask(int v) : value(v) {}
    constexpr operator int() const { return value; }
    bool Contains(int layer) const { return layer >= 0 && layer < kLayerCount && ((static_cast<unsigned>(value) >> layer) & 1u); }

    // -1 for a name no layer has.
    static int NameToLayer(const std::string& name);
    // "" for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // Names no layer has are skipped.
    static int GetMask(std::initializer_list<std::string> names);
    template <typename... S>
    static int GetMask(const S&... names) {
        return GetMask({std::string(names)...});
    }
    // Names a layer (2..31); the two built-in names stay fixed. False when refused.
    static bool SetLayerName(int layer, const std::string& name);
};

}  // namespace engine
