/*
 * Keeps a pressed flag from pointer events and writes one of three colours into the target
 * graphic's tint. Each state change ends in UpdateTint, which works the colour out afresh from
 * interactable and the flag. Code that writes interactable directly sees no new tint until the
 * next such call.
 */
#include "engine/ui/Selectable.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(Selectable)

void Selectable::Describe(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable);
    t.Field("targetGraphic", &Selectable::targetGraphic);
    t.Field("normalColor", &Selectable::normalColor);
    t.Field("pressedColor", &Selectable::pressedColor);
    t.Field("disabledColor", &Selectable::disabledColor);
}

void Selectable::SetInteractable(bool on) {
    interactable = on;
    // Drops a press in progress, so switching back on under a held pointer shows the normal
    // colour.
    if (!on) pressed_ = false;
    UpdateTint();
}

bool Selectable::IsInteractable() const { return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(node()); }

Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic.get()); }

void Selectable::OnCreate() {
    if (!targetGraphic.assigned())
        if (auto* g = GetScript<Graphic>()) targetGraphic = Ref<Graphic>(g);
}

void Selectable::OnEnable() { UpdateTint(); }

void Selectable::OnDisable() {
    pressed_ = false;
    UpdateTint();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    UpdateTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    UpdateTint();
}

void Selectable::UpdateTint() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    // Disabled wins over pressed. Only the field is read, so a CanvasGroup that forbids
    // interaction leaves the tint alone.
    g->tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

}  // namespace engine
