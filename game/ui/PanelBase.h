#pragma once
// A simple openable panel with an optional close button, shown through the bool "IsOpen" of
// its controller. Its operations are meant for button bindings in the scene.
#include "engine/anim/Animator.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"

class PanelBase : public engine::Script {
    ENGINE_SCRIPT(PanelBase)
public:
    static constexpr const char* kOpenParameter = "IsOpen";

    engine::Ref<engine::Button> closePanelButton;  // optional
    engine::Ref<engine::Animator> panelAnimator;
    bool panelIsOpen = false;

    void OnStart() override;
    // Replaces the close button's run-time listeners (scene bindings stay) by ClosePanel.
    void ButtonsSetup();
    void OpenPanel();
    void ClosePanel();
    void GetReward();
    void GetDoubleReward();

    static void Describe(engine::TypeBuilder<PanelBase>& t);
};
