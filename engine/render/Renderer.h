#pragma once
// What mesh, skinned mesh and sprite renderers share: the enabled flag (the script's own),
// the materials, and the per-renderer material copy.
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"
#include "engine/render/Material.h"

namespace engine {

class Renderer : public Script {
    ENGINE_SCRIPT(Renderer)
public:
    std::vector<Ref<Material>> materials;  // one per sub-mesh; the first is used for the whole mesh

    Material* sharedMaterial() const { return materials.empty() ? nullptr : materials[0].get(); }
    void SetSharedMaterial(Material* m);
    // This renderer's own copy of its material, made on first use (a new Standard material
    // when it has none); changing it changes no other renderer.
    Material* material();
    void SetMaterial(Material* m) { SetSharedMaterial(m); }

    // Draw order among transparent things at the same depth (sprites mostly); higher on top.
    int sortingOrder = 0;

    static void Describe(TypeBuilder<Renderer>& t);

private:
    Ref<Material> instance_;
};

}  // namespace engine
