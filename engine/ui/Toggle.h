#pragma once
// An on/off switch; a click flips it. `graphic` (the check mark) is shown while it is on.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Toggle : public Selectable, public IPointerClickHandler {
    ENGINE_SCRIPT(Toggle)
public:
    bool isOn = true;
    Ref<Graphic> graphic;
    UiEvent<bool> onValueChanged;

    // Sets the state; onValueChanged runs when it changed.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnEnable() override;
    void OnPointerClick(const PointerEventData& e) override;

    static void Describe(TypeBuilder<Toggle>& t);

private:
    void UpdateGraphic();
};

}  // namespace engine
