#include "engine/ui/Button.h"

#include "engine/content/ScriptType.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(Button, Selectable)

void Button::Describe(TypeBuilder<Button>& t) { t.Field("onClick", &Button::onClick); }

void Button::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace engine
