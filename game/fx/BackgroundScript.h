#pragma once
// Owns the background image's material. For now SetMaterial only remembers the material and
// writes its debug line; the image widget comes with the UI layer.
#include "engine/render/Material.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Ref.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

class BackgroundScript : public Singleton<BackgroundScript, SingletonDuplicate::LogAndDestroy> {
    ENGINE_SCRIPT(BackgroundScript)
    DLOG_SWITCH(BackgroundScript)
public:
    engine::Ref<engine::Material> material;  // the material now on the background

    void Initialize();
    void SetMaterial(engine::Ref<engine::Material> newMaterial);

    static void Describe(engine::TypeBuilder<BackgroundScript>& t);
};
