/*
 * Gives a renderer its own material on demand: the shared one is copied, handed to the asset
 * database and put in the first slot.
 */
#include "engine/render/Renderer.h"

#include "engine/content/AssetDatabase.h"
#include "engine/content/ScriptType.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(Renderer)

void Renderer::Describe(TypeBuilder<Renderer>& t) {
    t.Field("materials", &Renderer::materials).Field("sortingOrder", &Renderer::sortingOrder);
}

void Renderer::SetSharedMaterial(Material* m) {
    if (materials.empty()) materials.emplace_back();
    materials[0] = Ref<Material>(m);
}

Material* Renderer::material() {
    Material* shared = sharedMaterial();
    // Repeated calls return the same copy. After another material is assigned the test fails, and
    // the next call copies that one instead.
    if (shared && shared == instance_.get()) return shared;
    std::unique_ptr<Material> copy = shared ? std::make_unique<Material>(*shared) : std::make_unique<Material>();
    copy->SetName((shared ? shared->name() : std::string("Default")) + " (Instance)");
    Material* m = AssetDatabase::Current().Adopt(std::move(copy));
    instance_ = Ref<Material>(m);
    SetSharedMaterial(m);
    return m;
}

}  // namespace engine
