#pragma once
// The sound switch of the settings strip: two buttons in one place, the one shown says what a
// press does. Their onClick calls GameManager.OnClick_ChangeSoundState (which stores the
// setting); this script only shows the button that fits the setting afterwards.
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"

class SoundButton : public engine::Script {
    ENGINE_SCRIPT(SoundButton)
public:
    engine::Ref<engine::Button> buttonOn;   // switches sound on; shown while it is off
    engine::Ref<engine::Button> buttonOff;  // switches sound off; shown while it is on

    void OnCreate() override;
    void OnStart() override;
    // Shows the button that fits MainData.isSound.
    void Refresh();

    static void Describe(engine::TypeBuilder<SoundButton>& t);
};
