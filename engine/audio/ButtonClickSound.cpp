/*
 * Plays one sound through a click observer registered with Button; the id kept in observer_ ties
 * the registration in OnEnable to its removal in OnDisable.
 */
#include "engine/audio/ButtonClickSound.h"

#include "engine/content/ScriptType.h"
#include "engine/platform/audio/Audio.h"
#include "engine/ui/Button.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(ButtonClickSound)

void ButtonClickSound::Describe(TypeBuilder<ButtonClickSound>& t) {
    t.Field("sound", &ButtonClickSound::sound);
    t.Field("volume", &ButtonClickSound::volume).Range(0, 1);
}

void ButtonClickSound::OnEnable() {
    Ref<ButtonClickSound> self(this);
    // An unset sound leaves the click silent.
    observer_ = Button::AddClickObserver([self](Button&) {
        if (self && self->sound) Audio::Play(self->sound->Source(), self->volume);
    });
}

void ButtonClickSound::OnDisable() {
    Button::RemoveClickObserver(observer_);
    observer_ = 0;
}

}  // namespace engine
