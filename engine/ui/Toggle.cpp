/*
 * Flips isOn on a click and enables or disables the check mark to match. Clicks go through
 * SetIsOn, which notifies only on a change; the silent setter and OnEnable just update the
 * graphic.
 */
#include "engine/ui/Toggle.h"

#include "engine/content/ScriptType.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(Toggle, Selectable)

void Toggle::Describe(TypeBuilder<Toggle>& t) {
    t.Field("isOn", &Toggle::isOn);
    t.Field("graphic", &Toggle::graphic);
    t.Field("onValueChanged", &Toggle::onValueChanged);
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn) return;
    // Runs before the event, so listeners reading isOn see the new state.
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn = on;
    UpdateGraphic();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    UpdateGraphic();
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    SetIsOn(!isOn);
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn);
}

}  // namespace engine
