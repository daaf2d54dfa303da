/*
 * Keeps the visible button in step with the sound setting: OnCreate hooks Refresh to both clicks,
 * OnStart sets the first state, and Refresh activates one button while deactivating the other.
 */
#include "game/ui/SoundButton.h"

#include "engine/content/ScriptType.h"
#include "game/data/MainData.h"

ENGINE_REGISTER_SCRIPT(SoundButton)

void SoundButton::Describe(engine::TypeBuilder<SoundButton>& t) {
    t.Field("buttonOn", &SoundButton::buttonOn);
    t.Field("buttonOff", &SoundButton::buttonOff);
}

void SoundButton::OnCreate() {
    // Listeners run after the bound calls, so they see the setting already changed.
    engine::Ref<SoundButton> self(this);
    for (engine::Ref<engine::Button>* b : {&buttonOn, &buttonOff}) {
        if (!*b) continue;
        (*b)->onClick.AddListener([self] {
            if (self) self->Refresh();
        });
    }
}

void SoundButton::OnStart() { Refresh(); }

void SoundButton::Refresh() {
    MainData* d = MainData::Instance();
    // Sound counts as on while there is no MainData, so the off button shows.
    const bool on = !d || d->isSound;
    if (buttonOff) buttonOff->node().SetActive(on);
    if (buttonOn) buttonOn->node().SetActive(!on);
}
