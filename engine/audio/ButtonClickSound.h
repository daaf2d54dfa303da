#pragma once
// One click sound for every button of the scene: while enabled, each button click that runs its
// listeners plays `sound` just before they run. Buttons need no wiring of their own, so a new
// panel clicks too.
#include "engine/audio/SoundClip.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class ButtonClickSound : public Script {
    ENGINE_SCRIPT(ButtonClickSound)
public:
    Ref<SoundClip> sound;
    float volume = 1;  // 0..1

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<ButtonClickSound>& t);

private:
    int observer_ = 0;
};

}  // namespace engine
