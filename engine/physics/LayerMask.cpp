/*
 * Keeps one process-wide table of layer names, created on first use and returned to its two
 * defaults on reset, and turns names into indices and bit masks.
 */
#include "engine/physics/LayerMask.h"

#include <array>

#include "engine/core/ResetRegistry.h"

namespace engine {
namespace {
using NameTable = std::array<std::string, LayerMask::kLayerCount>;
NameTable Defaults() {
    NameTable n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    return n;
}
NameTable& Names() {
    static NameTable names = Defaults();
    return names;
}
void ResetNames() { Names() = Defaults(); }
}  // namespace

ENGINE_ON_RESET({ ResetNames(); });

int LayerMask::NameToLayer(const std::string& name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    auto& n = Names();
    for (int i = 0; i < kLayerCount; ++i)
        if (n[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return "";
    return Names()[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string> names) {
    // Unsigned so that bit 31 can be set by a shift; layers 0 and 1 together give 1 | 2 = 3.
    unsigned mask = 0;
    for (auto& name : names)
        if (int l = NameToLayer(name); l >= 0) mask |= 1u << l;
    return static_cast<int>(mask);
}

bool LayerMask::SetLayerName(int layer, const std::string& name) {
    if (layer < 2 || layer >= kLayerCount) return false;
    Names()[static_cast<size_t>(layer)] = name;
    return true;
}

}  // namespace engine
