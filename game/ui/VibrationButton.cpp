/*
 * Runs a settings strip with a vibration switch. OnCreate wires three buttons; the settings click
 * flips isOpenedSettings and plays the matching animation, and the on and off clicks write
 * MainData and swap which of the two buttons is visible.
 */
#include "game/ui/VibrationButton.h"

#include "engine/content/ScriptType.h"
#include "game/data/MainData.h"

ENGINE_REGISTER_SCRIPT(VibrationButton)

void VibrationButton::Describe(engine::TypeBuilder<VibrationButton>& t) {
    t.Field("button", &VibrationButton::button);
    t.Field("buttonOn", &VibrationButton::buttonOn);
    t.Field("buttonOff", &VibrationButton::buttonOff);
    t.Field("animator", &VibrationButton::animator);
}

// All four bindings must be set before this runs, since the buttons and the animator are used
// directly.
void VibrationButton::OnCreate() {
    isOpenedSettings = false;
    // The listeners capture a Ref so a click after this script is gone does nothing.
    engine::Ref<VibrationButton> self(this);
    button->onClick.AddListener([self] {
        if (self) self->OnSettingsClick();
    });
    buttonOff->onClick.AddListener([self] {
        if (self) self->OnButtonOffClick();
    });
    buttonOn->onClick.AddListener([self] {
        if (self) self->OnButtonOnClick();
    });
}

void VibrationButton::OnSettingsClick() {
    bool wasOpen = isOpenedSettings;
    isOpenedSettings = !isOpenedSettings;
    // Closing needs no button update, so it returns early. Opening reads MainData afresh, which
    // picks up a setting changed elsewhere since the last time.
    if (wasOpen) {
        animator->Play("Hide");
        return;
    }
    animator->Play("Show");
    bool on = MainData::Instance()->isVibration;
    buttonOff->node().SetActive(on);
    buttonOn->node().SetActive(!on);
}

// Mirror of OnButtonOnClick: exactly one of the two buttons stays visible, and it offers the
// opposite of the current setting.
void VibrationButton::OnButtonOffClick() {
    buttonOff->node().SetActive(false);
    buttonOn->node().SetActive(true);
    MainData::Instance()->isVibration = false;
}

void VibrationButton::OnButtonOnClick() {
    buttonOn->node().SetActive(false);
    buttonOff->node().SetActive(true);
    MainData::Instance()->isVibration = true;
}
