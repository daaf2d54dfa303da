/*
 * Connects a panel's buttons to its status text and mirrors a material's main texture in an image.
 * OnStart attaches listeners only to buttons already bound, so a reference filled later gets none.
 * OnUpdate polls the material for a changed texture.
 */
#include "tools/paint/PaintDemo.h"

#include "engine/ui/Text.h"
#include "tools/paint/SpritePainter.h"

ENGINE_REGISTER_SCRIPT(PaintDemo)

void PaintDemo::Describe(engine::TypeBuilder<PaintDemo>& t) {
    t.Field("m_saveButton", &PaintDemo::m_saveButton)
        .Field("m_colorButtons", &PaintDemo::m_colorButtons)
        .Field("m_status", &PaintDemo::m_status)
        .Field("m_maskedImage", &PaintDemo::m_maskedImage)
        .Field("m_mug", &PaintDemo::m_mug)
        .Field("savedImage", &PaintDemo::savedImage)
        .Field("savedMaterial", &PaintDemo::savedMaterial);
}

void PaintDemo::OnStart() {
    // Listeners capture this reference, which say tests on every click, rather than a bare this.
    engine::Ref<PaintDemo> self(this);
    auto say = [self](const std::string& text) {
        if (self && self->m_status.Value) self->m_status.SetText(text);
    };
    if (m_saveButton.Value)
        m_saveButton.onClick().AddListener(
            [say] { say(std::string("Saved UserCanvas/") + SpritePainter::kFileName); });
    for (auto& b : m_colorButtons)
        if (b.Value) {
            // The words the player reads on the button, not the node's name.
            std::string name = b.m_nameOfObject;
            // Read once here: later label changes don't reach the message, and a button without
            // text keeps its stored name.
            if (auto labels = b.Value->node().GetScriptsInChildren<engine::Text>(); !labels.empty()) name = labels.front()->text;
            b.onClick().AddListener([say, name] { say("Brush: " + name); });
        }
}

void PaintDemo::OnUpdate() {
    if (!savedImage || !savedMaterial) return;
    engine::Texture* t = savedMaterial->mainTexture.get();
    // Assigns only on a difference; a material without a texture clears the image.
    if (savedImage->texture.get() != t) savedImage->texture = engine::Ref<engine::Asset>(t);
}
