#pragma once
// The paint demo's panel (scenes/paint.json): it reaches its widgets through name references,
// so a rebuilt panel is bound again by names (DataTypesRunner's commands on the same node), and
// shows what the last button did and the last saved picture.
#include <vector>

#include "engine/content/ScriptType.h"
#include "engine/core/Script.h"
#include "engine/render/Material.h"
#include "engine/ui/RawImage.h"
#include "tools/authoring/ButtonString.h"
#include "tools/authoring/ImageString.h"
#include "tools/authoring/NodeString.h"
#include "tools/authoring/TextString.h"

class PaintDemo : public engine::Script {
    ENGINE_SCRIPT(PaintDemo)
public:
    ButtonString m_saveButton;
    std::vector<ButtonString> m_colorButtons;
    TextString m_status;
    ImageString m_maskedImage;
    NodeString m_mug;
    // Shows what Save put on the painter's base material.
    engine::Ref<engine::RawImage> savedImage;
    engine::Ref<engine::Material> savedMaterial;

    void OnStart() override;
    void OnUpdate() override;

    static void Describe(engine::TypeBuilder<PaintDemo>& t);
};
