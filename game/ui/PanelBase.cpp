/*
 * Drives a panel from button presses: start wires the close button to ClosePanel, and opening or
 * closing sets the controller's bool and then mirrors it in panelIsOpen.
 */
#include "game/ui/PanelBase.h"

#include "engine/content/ScriptType.h"
#include "game/flow/GameManager.h"
#include "game/ui/GenericUI.h"

ENGINE_REGISTER_SCRIPT(PanelBase)

void PanelBase::Describe(engine::TypeBuilder<PanelBase>& t) {
    t.Field("closePanelButton", &PanelBase::closePanelButton);
    t.Field("panelAnimator", &PanelBase::panelAnimator);
    t.Field("panelIsOpen", &PanelBase::panelIsOpen);
    t.Op("OpenPanel", &PanelBase::OpenPanel);
    t.Op("ClosePanel", &PanelBase::ClosePanel);
    t.Op("GetReward", &PanelBase::GetReward);
    t.Op("GetDoubleReward", &PanelBase::GetDoubleReward);
}

void PanelBase::OnStart() { ButtonsSetup(); }

void PanelBase::ButtonsSetup() {
    if (!closePanelButton) return;
    // Clearing first keeps a repeated setup from closing twice per click.
    closePanelButton->onClick.RemoveAllListeners();
    // The listener holds a reference instead of this, so a click after the panel is gone does
    // nothing.
    engine::Ref<PanelBase> self(this);
    closePanelButton->onClick.AddListener([self] {
        if (self) self->ClosePanel();
    });
}

void PanelBase::OpenPanel() {
    GameManager::Haptic(engine::HapticType::Medium);
    // An empty animator throws here, so panelIsOpen stays unchanged.
    GenericUI::PlayAnim(panelAnimator, kOpenParameter, true);
    panelIsOpen = true;
}

void PanelBase::ClosePanel() {
    GenericUI::PlayAnim(panelAnimator, kOpenParameter, false);
    panelIsOpen = false;
}

void PanelBase::GetReward() {
    ClosePanel();
    GameManager::Haptic(engine::HapticType::Medium);
}

void PanelBase::GetDoubleReward() { GameManager::Haptic(engine::HapticType::Medium); }
