#pragma once
// Owns the material of the background image widget on its node: each level puts its own
// background material there, and the four corner colours of a gradient material can be set.
#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

class BackgroundScript : public Singleton<BackgroundScript, SingletonDuplicate::LogAndDestroy> {
    ENGINE_SCRIPT(BackgroundScript)
    DLOG_SWITCH(BackgroundScript)
public:
    engine::Ref<engine::Material> material;  // the material now on the background image

    // Takes the image widget's material, when the node has an image with one.
    void Initialize();
    // Remembers the material and puts it on the image widget.
    void SetMaterial(engine::Ref<engine::Material> newMaterial);
    // On the remembered material, changed in place: both top corners `top`, both bottom ones `down`.
    void SetColor(engine::Color top, engine::Color down);

    static void Describe(engine::TypeBuilder<BackgroundScript>& t);
};
