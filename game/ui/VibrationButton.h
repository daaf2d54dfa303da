#pragma once
// The settings button: opens and closes the settings strip and switches vibration on and off.
// Its listeners change only the in-memory setting; GameManager's own toggle stores it.
#include "engine/anim/Animator.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"

class VibrationButton : public engine::Script {
    ENGINE_SCRIPT(VibrationButton)
public:
    engine::Ref<engine::Button> button;      // opens and closes the strip
    engine::Ref<engine::Button> buttonOn;    // switches vibration on; shown while it is off
    engine::Ref<engine::Button> buttonOff;   // switches vibration off; shown while it is on
    engine::Ref<engine::Animator> animator;  // the strip, with states "Show" and "Hide"
    bool isOpenedSettings = false;

    void OnCreate() override;

    static void Describe(engine::TypeBuilder<VibrationButton>& t);

private:
    void OnSettingsClick();
    void OnButtonOffClick();
    void OnButtonOnClick();
};
