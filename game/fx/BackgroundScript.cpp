#include "game/fx/BackgroundScript.h"

ENGINE_REGISTER_SCRIPT(BackgroundScript)

void BackgroundScript::Describe(engine::TypeBuilder<BackgroundScript>& t) { t.Field("material", &BackgroundScript::material); }

void BackgroundScript::Initialize() { SetEnabled(true); }

void BackgroundScript::SetMaterial(engine::Ref<engine::Material> newMaterial) {
    DLOG("SetMaterial {0}", newMaterial ? newMaterial->assetPath : std::string("null"));
    material = newMaterial;
}
