/*
 * Keeps one material reference in step with the image on the same node. Initialize reads the
 * material from the image, SetMaterial writes a new one to both places, and SetColor then edits
 * whichever material is remembered.
 */
#include "game/fx/BackgroundScript.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"

ENGINE_REGISTER_SCRIPT(BackgroundScript)

void BackgroundScript::Describe(engine::TypeBuilder<BackgroundScript>& t) { t.Field("material", &BackgroundScript::material); }

void BackgroundScript::Initialize() {
    // A missing image or material leaves the field as it was loaded.
    if (auto* image = GetScript<engine::Image>())
        if (auto* m = image->materialAs<engine::Material>()) material = engine::Ref<engine::Material>(m);
    SetEnabled(true);
}

void BackgroundScript::SetMaterial(engine::Ref<engine::Material> newMaterial) {
    DLOG("SetMaterial {0}", newMaterial ? newMaterial->assetPath : std::string("null"));
    material = newMaterial;
    // Without an image the material is still remembered, so SetColor keeps working on it. Passing
    // null clears both places, and SetColor then only warns.
    if (auto* image = GetScript<engine::Image>()) image->material = engine::Ref<engine::Asset>(newMaterial.get());
}

void BackgroundScript::SetColor(engine::Color top, engine::Color down) {
    if (!material) {
        // The node is meant to carry an image with a material; without one there is nothing to recolour.
        engine::Log::Warning("BackgroundScript on " + node().Path() + ": SetColor before any material is known");
        return;
    }
    // The gradient is vertical: left and right corners get the same colour, so it changes only
    // from top to bottom.
    material->SetColor("_BottomLeftColor", down);
    material->SetColor("_BottomRightColor", down);
    material->SetColor("_TopLeftColor", top);
    material->SetColor("_TopRightColor", top);
}
